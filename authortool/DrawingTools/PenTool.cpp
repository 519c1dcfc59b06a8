/*
 * Builds Bezier paths from pointer presses and edits the anchors of existing ones. Hovering runs
 * SetCursor, which hit-tests, picks a cursor and leaves flags that the following press reads. Tap
 * and DragStarted both go through HandleTapOrDrag, which picks the target shape and creates a
 * gesture; later drag calls are forwarded to that gesture until it is finished or aborted. The
 * path between presses lives in cubicPoints and numPointsForCubic: zero means no path, two an
 * anchor with its outgoing handle, four a full segment. Changing view or layer, or deactivating
 * the tool, sets the count to zero.
 */
#include "DrawingTools/PenTool.h"

#include <cstdlib>
#include <optional>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "SketchView/BezierCurveEdit.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/PenStrokeGesture.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Preferences/KSPreferences.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "FrameMotion/FrameMotion.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "ObjectStore/PicShape.h"
#include "nubraui/ui/Input.h"

namespace {

bool PenObjectDrawing()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return tools && tools->useObjectDrawingModel;
}

// The subselection tool while Command is held without Option.
CBezierSelectTool* CommandSubselection()
{
    const uint8_t mods = nubraui::ui::GetCurrentModifiers();
    if (!(mods & nubraui::ui::kModCommand) || (mods & nubraui::ui::kModOption))
        return nullptr;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return tools ? tools->BezierSelect() : nullptr;
}

// Compares inside a square, not a circle, and the limit is inclusive: with tolerance 40, (100,100)
// and (140,60) are near, (141,100) and (100,100) are not. One operand of each subtraction is
// widened to 64 bits, so far-apart coordinates cannot overflow.
bool PenNear(SPOINT a, SPOINT b, int tolerance)
{
    return std::llabs(int64_t{a.x} - b.x) <= tolerance && std::llabs(int64_t{a.y} - b.y) <= tolerance;
}

// The view's point in the coordinates of the symbol edited in place.
SPOINT PenToDestination(CSketchView* view, SPOINT point)
{
    const MATRIX inPlace = view->GetInPlaceMatrix();
    if (MatrixIsIdentity(&inPlace))
        return point;
    MATRIX inverse;
    MatrixInvert(&inPlace, &inverse);
    SPOINT out;
    MatrixTransformPoint(&inverse, &point, &out);
    return out;
}

// Takes the point by value and returns a new one, so a caller may assign the result to the
// variable it passed in.
SPOINT PenMapped(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// Returns false for an identity matrix and then leaves *inverse unwritten, so callers must use it
// only after a true result.
bool PenObjectInverse(CPicObj* object, MATRIX* inverse)
{
    MATRIX m;
    object->GetMatrix(&m);
    if (MatrixIsIdentity(&m))
        return false;
    MatrixInvert(&m, inverse);
    return true;
}

// Snaps within radius to what the view offers.
void PenSnap(CSketchView* view, SPOINT& point, int radius)
{
    if (radius <= 0 || !SnapOn())
        return;
    SNAP_CONTEXT c{};
    SnapInit(&c, &point, radius);
    SnapTestView(&c, view);
    // The point is replaced only if some candidate ranked better than none; otherwise the caller's
    // point stays as it was.
    if (c.bestRank < kSnapRankNone)
        point = c.bestPoint;
}

// Tells whether the curve ends meeting at the anchor are all without a pulled-out handle. One
// handle off the anchor is enough for false, and with no connected four-point curve the answer is
// true.
bool PenAllHandlesOnAnchor(CBezierCurveList* list, SPOINT anchor)
{
    // FindConnections works on coordinates scaled by 256, so an anchor at (100, 40) is passed as
    // (25600, 10240).
    const SPOINT units{anchor.x * 256, anchor.y * 256};
    int indices[128], ends[128];
    const int n = list->FindConnections(&units, indices, ends, 128, 256);
    for (int i = 0; i < n; ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(indices[i]);
        if (!def || def->bcpCount < 4)
            continue;
        // In a four-point curve the handle beside end 0 is point 1 and the handle beside the other
        // end is point 2. The comparison is exact, so a handle one unit away already counts as
        // pulled out.
        const SPOINT handle = def->bcps[ends[i] == 0 ? 1 : 2].pt;
        if (handle.x != anchor.x || handle.y != anchor.y)
            return false;
    }
    return true;
}

} // namespace

// A null view, layer, page or frame gives false, so callers may ask without checking first.
bool PenOnMotionFrame(CSketchView* view)
{
    CPicLayer* layer = view ? view->ActiveLayer() : nullptr;
    CPicPage* page = view && view->GetPage() ? view->GetPage()->GetContent() : nullptr;
    CPicFrame* frame = layer && page ? layer->FindFrame(page->GetCurrentFrame()) : nullptr;
    return frame && kestopro::GetFrameMotion().IsMotionObject(frame, true);
}

// Creates the list on first use and stores it in the shape, so the result is null only for a null
// shape. Later calls return the same list.
CBezierCurveList* EnsurePenCurveList(SHAPE* shape)
{
    if (!shape)
        return nullptr;
    if (!shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        // The back pointer is set before the list is rebuilt from the shape's own edges.
        shape->bezierList->shape = shape;
        shape->bezierList->InvalidateCurveList(0);
        shape->bezierList->RevalidateCurveList(1, shape, 1);
    }
    // Written again for an existing list too, because Activate hands list->shape back to
    // RevalidateCurveList and it must name the shape just asked for.
    shape->bezierList->shape = shape;
    return shape->bezierList;
}

// Cap and join are set only here, since LoadStroke does not copy them. The unlink message is
// subscribed to for the tool's whole life, unlike those in Listen, because lastView must be
// cleared even while another tool is active.
CBezierPenTool::CBezierPenTool()
{
    strokeStyle.thickness = 20;
    strokeStyle.fill.style = SHAPE_FILL::fillSolid;
    strokeStyle.fill.color.rgb.alpha = 255;
    strokeStyle.capType = 1;
    strokeStyle.joinType = 1;
    orrin::messaging::Listener<const UnlinkSketchViewMessage&>::ListenTo(GetUnlinkSketchViewBroadcaster());
}

// Unsubscribes first in both cases, so repeated calls with true leave one subscription per
// broadcaster instead of adding more.
void CBezierPenTool::Listen(bool on)
{
    using StrokeColour = orrin::messaging::Listener<const StrokeColorChangedMessage&>;
    using StrokeStyle = orrin::messaging::Listener<const StrokeStyleChangedMessage&>;
    using Layer = orrin::messaging::Listener<const ksadocmodel::messaging::LayerChangedMessage&>;
    CColorManager& colours = theColorManager;
    auto& layers = ksadocmodel::messaging::GetLayerChangedMessageBroadcaster();
    StrokeColour::StopListeningTo(colours.m_strokeColorChangedBroadcaster);
    StrokeStyle::StopListeningTo(colours.m_strokeStyleChangedBroadcaster);
    Layer::StopListeningTo(layers);
    if (on) {
        StrokeColour::ListenTo(colours.m_strokeColorChangedBroadcaster);
        StrokeStyle::ListenTo(colours.m_strokeStyleChangedBroadcaster);
        Layer::ListenTo(layers);
    }
}

CBezierPenTool::~CBezierPenTool()
{
    Listen(false);
    // The gesture was given the penShape pointer, so it goes before the shape is released.
    gesture.reset();
    ForgetPenShape();
}

// Deletes the shape only while the tool owns it. A borrowed one belongs to the document, and only
// the pointer is dropped. Code that assigns penShape must set penShapeBorrowed to match, or this
// leaks the shape or deletes a document object.
void CBezierPenTool::ForgetPenShape()
{
    if (penShape && !penShapeBorrowed)
        delete penShape;
    penShape = nullptr;
    penShapeBorrowed = false;
}

// Returns true only when a borrowed shape was no longer among the children of the view's
// destination parent. A shape the tool owns is not in question and gives false. Without a view
// there are no children to search, so a borrowed shape is dropped.
bool CBezierPenTool::DropVanishedPenShape(CSketchView* view)
{
    if (!penShape || !penShapeBorrowed)
        return false;
    // Compared by address only: a shape an undo deleted is never touched.
    CPicObj* parent = view ? view->DestParent(false, false) : nullptr;
    for (CPicObj* o = parent ? parent->GetFirstChild() : nullptr; o; o = o->GetNext())
        if (o == penShape)
            return false;
    penShape = nullptr;
    penShapeBorrowed = false;
    return true;
}

// Checks the shape against lastView before handing it out, so callers get a shape still on the
// page or null. Ownership stays as it was.
CPicShape* CBezierPenTool::PenShape()
{
    DropVanishedPenShape(lastView);
    return penShape;
}

void CBezierPenTool::LoadStroke()
{
    CColorManager& colours = theColorManager;
    const SHAPE_LINE current = colours.m_strokeLine;
    strokeStyle.fill = current.fill;
    strokeStyle.thickness = current.thickness;
    strokeStyle.style = current.style;
}

// Only the path state is cleared; curves already added to the shape remain. The repaint takes away
// the drawn segment in progress, and the next press starts a new path.
void CBezierPenTool::EndPath()
{
    numPointsForCubic = 0;
    if (lastView)
        lastView->InvalidateAllDocViewRects(nullptr, false, false);
}

void CBezierPenTool::EndGesture()
{
    gesture.reset();
    gestureIsSubselection = false;
}

void CBezierPenTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    KestoTOOL::Activate(activate, a, b, toolIndex);
    CSketchView* view = GetActiveSketchView();
    if (view)
        view->SetDisplayBezierCurveHandles(activate != 0);
    if (activate) {
        // An index other than the three named ones selects the plain pen. Deactivating leaves the
        // mode alone.
        mode = toolIndex == kToolIndexAdd       ? kPenModeAddAnchor
               : toolIndex == kToolIndexDelete  ? kPenModeDeleteAnchor
               : toolIndex == kToolIndexConvert ? kPenModeConvertAnchor
                                                : kPenModePen;
        numPointsForCubic = 0;
        if (view) {
            if (CBezierCurveList* list = EnsurePenCurveList(view->DestShape(false, true))) {
                // The curve list is rebuilt from the shape, since other tools may have changed its
                // edges while the pen was inactive.
                list->InvalidateCurveList(0);
                list->RevalidateCurveList(1, list->shape, 1);
            }
        }
        LoadStroke();
        ks::Cursor::SetCursor(GetCursorID(kCurPenNew));
    }
    if (view)
        view->InvalidateAllDocViewRects(nullptr, false, false);
    numPointsForCubic = 0;
    lastCurveIndex = -1;
    gesture.reset();
    // Subscriptions follow activation, so colour, style and layer messages are received only while
    // the tool is active. LoadStroke above makes up for changes missed in between.
    Listen(activate != 0);
}

// Works out the mode for the held keys without changing the stored one, so releasing Option
// restores it. Option swaps add with delete and turns the pen into convert. Command alone returns
// the stored mode; callers must test that combination themselves, as it means subselection.
int CBezierPenTool::GetCurrentMode(bool option, bool command) const
{
    if (option && command)
        return kPenModePen;
    if (!option)
        return mode;
    switch (mode) {
    case kPenModePen:
        return kPenModeConvertAnchor;
    case kPenModeAddAnchor:
        return kPenModeDeleteAnchor;
    case kPenModeDeleteAnchor:
        return kPenModeAddAnchor;
    case kPenModeConvertAnchor:
        return kPenModeConvertAlt;
    default:
        return mode;
    }
}

bool CBezierPenTool::PreciseCursors()
{
    const bool preference =
        kestoprocore::KSPreferences::GetProfileInt(u"Application", u"ShowPreciseCursors", 0) != 0;
    const bool caps = (nubraui::ui::GetCurrentModifiers() & kModCapsLock) != 0;
    // Caps Lock inverts the preference: with the preference on and Caps Lock down the result is
    // false, with just one of the two it is true.
    return preference != caps;
}

unsigned CBezierPenTool::GetCursorID(unsigned id)
{
    if (!PreciseCursors())
        return id;
    // Relies on the precise pen cursors having the same order as the ordinary ones: kCurPenNew + 2
    // becomes kCurPrecisePenNew + 2. A pen cursor added to one run needs its partner at the same
    // place in the other. Identifiers outside the run share one precise cursor.
    if (id >= kCurPenNew && id <= kCurPenCorner)
        return id - kCurPenNew + kCurPrecisePenNew;
    return kCurPrecisePath;
}

void CBezierPenTool::OffsetCurrentCubicPoints(int dx, int dy)
{
    // Moves only the last anchor and its outgoing handle. Points 2 and 3 are left, as MouseMove
    // rewrites the pointer's slot anyway.
    for (int i = 0; i < 2; ++i) {
        cubicPoints[i].x += dx;
        cubicPoints[i].y += dy;
    }
}

// Looks among the drawing objects for a path that is selected and lies under the point, and stops
// at the first. On a hit only target->obj is written; on a miss the target is untouched, so
// callers can go on to FindTarget with it.
bool CBezierPenTool::HitSelectedPath(CSketchView* view, CSketchViewTarget* target)
{
    if (!view || !target)
        return false;
    CPicObj* parent = view->DestParent(true, false);
    for (CPicObj* o = parent ? parent->GetFirstChild() : nullptr; o; o = o->GetNext()) {
        if (!o->GetMultiPicObj() || !o->IsPicShape())
            continue;
        CBezierCurveList* list = static_cast<CPicShape*>(o)->shape.bezierList;
        if (!list)
            continue;
        MATRIX m, inverse;
        o->GetMatrix(&m);
        MatrixInvert(&m, &inverse);
        tagBezierFindInfo info;
        info.flags = 3;
        // Curve lists hold coordinates local to their object, so the point is mapped again for
        // each candidate.
        info.point = PenMapped(inverse, target->point);
        info.tolerance = view->HitMaxErr();
        // The range test depends on hitAnchor and hitBody bounding the accepted kinds in the
        // enumeration; reordering it would change what counts as a hit.
        if (list->FindBezierPoints(&info) && info.hitKind >= tagBezierFindInfo::hitAnchor &&
            info.hitKind <= tagBezierFindInfo::hitBody && list->IsCurveSelected(static_cast<long>(info.curveIndex))) {
            target->obj = o;
            return true;
        }
    }
    return false;
}

SHAPE* CBezierPenTool::WorkingShape(CSketchView* view)
{
    // PenShape comes last in the condition because it may drop a vanished shape; after it
    // succeeds, penShape can be used directly.
    if (PenObjectDrawing() && numPointsForCubic && PenShape())
        return &penShape->shape;
    return view->DestShape(false, true);
}

// Keeps the pending segment following the pointer. The return value is false without a view, and
// with Command held it is whatever the subselection tool answers.
bool CBezierPenTool::MouseMove(CSketchView* view, SPOINT point)
{
    DeactivateActiveText();
    if (!view)
        return false;
    // The stored points are in the old view's coordinates, so a path cannot carry over into
    // another view.
    if (view != lastView) {
        numPointsForCubic = 0;
        lastView = view;
    }
    // With Command the pen is the subselection tool for the pointer.
    if (CBezierSelectTool* select = CommandSubselection())
        return select->MouseMove(view, point);
    DropVanishedPenShape(view);
    SHAPE* shape = WorkingShape(view);
    if (!shape || !numPointsForCubic)
        return true;
    SPOINT p = PenToDestination(view, point);
    PenSnap(view, p, view->DragErr());
    // The constraint turns around the last anchor while two points are stored, and around the
    // fourth point once the segment is complete.
    const SPOINT reference = numPointsForCubic < 3 ? cubicPoints[0] : cubicPoints[3];
    if (ConstrainKeyIsDown())
        ConstrainPoint45(&reference, &p, &p);
    // With a count of 2 the pointer goes into slot 2, after the anchor and its handle; with 4 it
    // replaces slot 3. A pointer exactly on the reference point changes nothing.
    if (p.x != reference.x || p.y != reference.y)
        cubicPoints[numPointsForCubic < 4 ? numPointsForCubic : 3] = p;
    CBezierCurveList* list = shape->bezierList;
    const int tolerance = view->HitMaxErr();
    if (list && list->NewestCreatedCurveWasDeleted()) {
        // An undo took away a segment of the path: go on from what is left.
        long curve = list->GetCurveIndexFromPt(&cubicPoints[0], tolerance);
        // If no curve is left at the last anchor, the newest remaining curve of an open path is
        // taken. A path that is not open is given up below.
        if (curve < 0 && list->penPathOpen)
            curve = list->GetNewestCreatedCurveIndex();
        if (!list->penPathOpen) {
            numPointsForCubic = 0;
        } else if (CBezierCurveDef* def = list->GetCurveSegment(curve); def && def->bcpCount == 4) {
            const SPOINT end = def->bcps[3].pt, in = def->bcps[2].pt;
            cubicPoints[0] = end;
            // When the stored outgoing handle equals the incoming one, the incoming handle is
            // mirrored through the anchor to continue smoothly: an end at (100,100) with a handle
            // at (80,90) gives (120,110). Otherwise the stored handle is used.
            cubicPoints[1] = (def->nextBCP.x == in.x && def->nextBCP.y == in.y)
                                 ? SPOINT{2 * end.x - in.x, 2 * end.y - in.y}
                                 : def->nextBCP;
        }
        // Clearing the flag makes the recovery run once per removal; left set, it would reset the
        // anchor and handle on each pointer move.
        list->SetNewestCreatedCurveWasDeleted(false);
    }
    return true;
}

// Decides more than the cursor: pressEditsPoint and pressContinuesPath are set here and steer
// HandleTapOrDrag. Changing a cursor case can therefore change what a press does.
bool CBezierPenTool::SetCursor(CSketchView* view, SPOINT* at)
{
    const SPOINT point = at ? *at : SPOINT{0, 0};
    // Remembered so that HandleTapOrDrag can tell whether the flags belong to the press point or
    // must be worked out again.
    lastCursorPoint = point;
    cursorPointKnown = true;
    // Runs before the path state is read, since it may drop the path after a view change or move
    // its anchor after an undo.
    MouseMove(view, point);
    pressEditsPoint = false;
    pressContinuesPath = false;
    if (!view)
        return false;
    view->Track(&point);
    const uint8_t mods = nubraui::ui::GetCurrentModifiers();
    const bool option = (mods & nubraui::ui::kModOption) != 0;
    const bool command = (mods & nubraui::ui::kModCommand) != 0;
    const int m = GetCurrentMode(option, command);
    // Outside plain pen mode the cursor depends on the mode alone, without a hit test. Adding and
    // deleting still mark the press as one that edits a point.
    if (!(command && !option) && m != kPenModePen) {
        unsigned id = kCurEditAnchor;
        const bool motion = PenOnMotionFrame(view);
        switch (m) {
        case kPenModeAddAnchor:
            id = motion ? kCurPenNew : kCurPenAdd;
            pressEditsPoint = true;
            break;
        case kPenModeDeleteAnchor:
            id = kCurPenSubstract;
            pressEditsPoint = true;
            break;
        case kPenModeConvertAlt:
            id = motion ? kCurPenNew : kCurMoveCopy;
            break;
        default:
            break;
        }
        ks::Cursor::SetCursor(id);
        return true;
    }
    if (command && !option) {
        // The subselection's pointer move chose the cursor.
        if (CommandSubselection())
            return true;
        cursorID = kCurDirectSelect;
        ks::Cursor::SetCursor(kCurDirectSelect);
        return true;
    }
    // Option and Command together look as if no path were in progress.
    const int savedCount = numPointsForCubic;
    // The count is zeroed only for the decision below and put back at the end. A return placed in
    // between would lose the user's path.
    if (option && command)
        numPointsForCubic = 0;
    SHAPE* shape = WorkingShape(view);
    SPOINT p = PenToDestination(view, point);
    CSketchViewTarget target;
    target.point = p;
    bool otherObject = false;
    // A selected path under the pointer takes precedence over whatever else FindTarget would
    // choose.
    if (!HitSelectedPath(view, &target))
        view->FindTarget(&target);
    if (target.obj && target.obj->GetMultiPicObj() && target.obj->IsPicShape()) {
        auto* drawing = static_cast<CPicShape*>(target.obj);
        shape = &drawing->shape;
        EnsurePenCurveList(shape);
        MATRIX inverse;
        // From here on p is in the drawing object's own coordinates, matching the curve list
        // searched next.
        if (PenObjectInverse(drawing, &inverse))
            p = PenMapped(inverse, p);
        otherObject = penShape && penShape != drawing;
    }
    CBezierCurveList* list = shape ? shape->bezierList : nullptr;
    const int tolerance = view->HitMaxErr();
    tagBezierFindInfo info;
    info.flags = 3;
    info.point = p;
    info.tolerance = tolerance;
    if (list)
        list->FindBezierPoints(&info);
    const bool hitSelected = list && list->IsCurveSelected(static_cast<long>(info.curveIndex));
    const bool inProgress = numPointsForCubic != 0;
    const bool motion = PenOnMotionFrame(view);
    // The start of a motion path is never continued from.
    const bool motionStart = motion && info.curveIndex == 0 && info.bcpIndex == 0;
    unsigned id = inProgress ? kCurPen : kCurPenNew;
    switch (info.hitKind) {
    case tagBezierFindInfo::hitAnchor:
        if (inProgress) {
            // Pressing the anchor just placed is tested before closing, because that anchor also
            // belongs to the path and could be taken for a closing point.
            if (PenNear(p, cubicPoints[0], tolerance)) {
                id = kCurPenCorner;
                pressEditsPoint = true;
            } else if (!option && list->IsCurveRangeClosed(&p, tolerance, &cubicPoints[0], nullptr, nullptr)) {
                // Joining to a path in another object or an unselected one shows weld; only the
                // path being drawn shows close.
                id = otherObject || !hitSelected ? kCurPenWeld : kCurPenClose;
            } else {
                id = kCurPen;
            }
        } else if (option && !hitSelected) {
            id = kCurPen;
        } else {
            const SPOINT units{info.hitPoint.x * 256, info.hitPoint.y * 256};
            const int connections = list->FindConnections(&units, nullptr, nullptr, 128, 256);
            // At most one connected curve means an open end, from which drawing can go on. Two or
            // more mean an inner anchor, which is edited instead.
            if (connections <= 1 && !option && !motionStart) {
                id = kCurPenContinue;
                pressContinuesPath = true;
            } else if (!hitSelected) {
                id = kCurPenContinue;
            } else {
                // An inner anchor with no handles pulled out offers removal; one with handles
                // offers turning it into a corner first.
                id = PenAllHandlesOnAnchor(list, info.hitPoint) ? kCurPenSubstract : kCurPenCorner;
                pressEditsPoint = true;
            }
        }
        break;
    case tagBezierFindInfo::hitHandle:
        id = kCurPen;
        break;
    case tagBezierFindInfo::hitBody:
        // A new anchor is offered only on a selected curve, with no path in progress and off
        // motion frames.
        if (hitSelected && !inProgress && !motion) {
            id = kCurPenAdd;
            pressEditsPoint = true;
        } else {
            id = kCurPen;
        }
        break;
    default:
        break;
    }
    numPointsForCubic = savedCount;
    ks::Cursor::SetCursor(GetCursorID(id));
    return true;
}

// Carries a whole press and release at one point: the gesture that HandleTapOrDrag leaves, if
// there is one, is finished at once. penWasTapped must be set before that call, which branches on
// it.
void CBezierPenTool::Tap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                         signed char command)
{
    penWasTapped = true;
    HandleTapOrDrag(view, point, point, option, shift, command);
    if (gesture) {
        SPOINT end = point;
        if (gestureIsSubselection)
            ::TransformPointSymbolToRoot(view, &end);
        gesture->DragFinished(end, end, option, shift, command);
        EndGesture();
    }
}

void CBezierPenTool::DoubleTap(CSketchView* view, SPOINT, signed char, signed char, signed char)
{
    numPointsForCubic = 0;
    if (view)
        view->InvalidateAllDocViewRects(nullptr, false, false);
}

// Clears penWasTapped first, but HandleTapOrDrag may set it again when the press only edits a
// point, so later code must not take it as proof of a tap.
void CBezierPenTool::DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char option,
                                 signed char shift, signed char command)
{
    penWasTapped = false;
    HandleTapOrDrag(view, start, current, option, shift, command);
}

void CBezierPenTool::DragUpdate(CSketchView*, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                                signed char shift, signed char command)
{
    // Having no gesture is normal here: several presses, such as one that only selects a path, end
    // without creating one.
    if (gesture)
        gesture->DragUpdate(current, previous, start, option, shift, command);
}

void CBezierPenTool::DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option,
                                  signed char shift, signed char command)
{
    if (!gesture)
        return;
    // The subselection's drags finish in root coordinates, as that tool
    // hands them over.
    if (gestureIsSubselection) {
        ::TransformPointSymbolToRoot(view, &last);
        ::TransformPointSymbolToRoot(view, &start);
    }
    gesture->DragFinished(last, start, option, shift, command);
    EndGesture();
}

// Only the gesture ends; the point count is not touched here, so a path in progress stays as the
// gesture leaves it.
void CBezierPenTool::DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char option, signed char shift,
                                 signed char command)
{
    if (!gesture)
        return;
    gesture->DragAborted(last, start, option, shift, command);
    EndGesture();
}

bool CBezierPenTool::DragSetCursor(CSketchView*, SPOINT point, signed char option, signed char shift,
                                   signed char command)
{
    if (!gesture)
        return true;
    return gesture->DragSetCursor(point, option, shift, command);
}

bool CBezierPenTool::DragKeyDown(CSketchView*, unsigned short character, short keyCode, SPOINT last, SPOINT start,
                                 signed char option, signed char shift, signed char command)
{
    if (!gesture)
        return false;
    const bool consumed = gesture->DragKeyDown(character, keyCode, last, start, option, shift, command);
    // A key the gesture does not consume may still be a modifier, so the drag is updated at the
    // same point to apply the new Shift, Option or Command state without waiting for movement.
    if (!consumed)
        gesture->DragUpdate(last, last, start, option, shift, command);
    return consumed;
}

bool CBezierPenTool::DragKeyUp(CSketchView*, unsigned short character, short keyCode, SPOINT last, SPOINT start,
                               signed char option, signed char shift, signed char command)
{
    if (!gesture)
        return false;
    if (!gesture->DragKeyUp(character, keyCode, last, start, option, shift, command))
        gesture->DragUpdate(last, last, start, option, shift, command);
    // Reports the key as handled whenever a gesture exists, even if the gesture declined it,
    // unlike DragKeyDown.
    return true;
}

void CBezierPenTool::DecreaseStrokeSize()
{
    GESTURE::StepStrokeWidth(false);
    // The tool draws with its own copy of the stroke, so it is loaded again after the step; the
    // other order would copy the old width.
    LoadStroke();
}

void CBezierPenTool::IncreaseStrokeSize()
{
    GESTURE::StepStrokeWidth(true);
    LoadStroke();
}

bool CBezierPenTool::KeyDown(CSketchView* view, unsigned short, short keyCode, signed char option, signed char shift,
                             signed char command)
{
    if (!view)
        return false;
    // Set from the held keys on both key down and key up, so releasing Command returns the view to
    // mode 0.
    view->SetMode(command && !option ? 12 : 0);
    view->UpdateHandles();
    view->UpdateCursor(false, false);
    if (keyCode == nubraui::ui::kKeyReturn && numPointsForCubic) {
        EndPath();
        return true;
    }
    SHAPE* shape = WorkingShape(view);
    bool handled = false;
    if (shape && shape->bezierList) {
        // While a path is in progress, keys are kept from the curve editor except space and
        // forward delete. Of those kept back only Command is reported as handled.
        if (numPointsForCubic && keyCode != nubraui::ui::kKeySpace && keyCode != nubraui::ui::kKeyForwardDelete &&
            keyCode != -nubraui::ui::kKeyForwardDelete) {
            handled = keyCode == nubraui::ui::kKeyCommand;
        } else {
            handled = CBezierCurveEdit::KeyDown(view, keyCode, shift != 0);
        }
    }
    view->InvalidateAllDocViewRects(nullptr, false, false);
    return handled;
}

bool CBezierPenTool::KeyUp(CSketchView* view, unsigned short, short, signed char option, signed char,
                           signed char command)
{
    if (!view)
        return false;
    view->SetMode(command && !option ? 12 : 0);
    view->UpdateHandles();
    view->UpdateCursor(false, false);
    return false;
}

// Returns null when no subselection tool is available, so callers set gestureIsSubselection from
// the result. It passes on penWasTapped, which must be final before the call.
std::unique_ptr<DragGesture> CBezierPenTool::SubselectionGesture(CSketchView* view, SPOINT point, SPOINT lastPoint,
                                                                 bool option, bool shift, bool command, bool fromPen,
                                                                 bool modeFour)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    CBezierSelectTool* select = tools ? tools->BezierSelect() : nullptr;
    if (!select)
        return nullptr;
    return select->DragStartedCreateNewGesture(view, penWasTapped, point, lastPoint, option, shift, command, fromPen,
                                               modeFour);
}

// Handles a press in stages: reject unusable destinations, choose the shape, delegate point edits
// to the subselection tool, hit-test, adjust the selection, then advance the point count and start
// a stroke gesture. The stages share numPointsForCubic, penWasTapped and the shape choice, so
// their order matters.
void CBezierPenTool::HandleTapOrDrag(CSketchView* view, SPOINT point, SPOINT lastPoint, bool option, bool shift,
                                     bool command)
{
    if (!view)
        return;
    DeactivateActiveText();
    int m = GetCurrentMode(option, command);
    SHAPE* dest = view->DestShape(false, true);
    // Modes that would add geometry are refused inside a motion tween span, while deleting and
    // converting may go on. A missing destination shape refuses all modes.
    if ((view->DestBelongsToMotionTweenSpan(true) &&
         (m == kPenModePen || m == kPenModeAddAnchor || m == kPenModeConvertAlt)) ||
        !dest) {
        AbortDrag();
        view->WarnNoDest();
        return;
    }
    if (view != lastView) {
        numPointsForCubic = 0;
        lastView = view;
    }
    drawPathOnce = true;
    gesture.reset();
    gestureIsSubselection = false;

    // The pen's own drawing object.
    if (DropVanishedPenShape(view))
        numPointsForCubic = 0;
    bool insidePenShape = false;
    SHAPE* shape = dest;
    if (PenObjectDrawing()) {
        // A path in progress keeps its object. Otherwise a fresh, owned object is prepared, and is
        // released by the next ForgetPenShape unless something takes it over.
        if (numPointsForCubic && penShape) {
            insidePenShape = true;
            shape = &penShape->shape;
        } else {
            ForgetPenShape();
            penShape = new CPicShape(true);
            penShape->SetObjectBits(CPicShape::kDrawingObject);
            penShapeBorrowed = false;
        }
    } else {
        ForgetPenShape();
    }
    if (view->DoesFloaterExist())
        view->MergeSelection(true, false);

    // The flags of the cursor decision at the press point (a press comes
    // after the pointer's hover there).
    if (!cursorPointKnown || lastCursorPoint.x != point.x || lastCursorPoint.y != point.y)
        SetCursor(view, &point);
    // Presses on points the subselection tool moves.
    // A drag from an open end is the stroke gesture's: it continues the
    // path from that end and pulls its handle.
    const bool delegateDrag = !penWasTapped && !pressContinuesPath && pressEditsPoint && numPointsForCubic;
    if (pressEditsPoint) {
        drawPathOnce = false;
        // Without a path in progress, a drag on an editable point is treated as a tap, so small
        // pointer movement does not change the edit.
        if (!delegateDrag)
            penWasTapped = true;
    }
    if (delegateDrag || m == kPenModeConvertAlt || (m == kPenModeConvertAnchor && !penWasTapped) ||
        (command && !option)) {
        // The subselection tool's gestures carry these drags; the path goes
        // on from the anchor they work on.
        const bool fromPen = !(command && !option);
        gesture = SubselectionGesture(view, point, lastPoint, option, shift, command, fromPen,
                                      fromPen && m == kPenModeConvertAlt);
        gestureIsSubselection = gesture != nullptr;
        // Leaves the path at an anchor with its handle, so the next press completes a segment from
        // there.
        if (numPointsForCubic || delegateDrag)
            numPointsForCubic = 2;
        return;
    }
    if (m != kPenModePen) {
        // Adding, deleting and converting work on existing curves, so a path in progress ends
        // here.
        numPointsForCubic = 0;
        drawPathOnce = false;
    }

    SPOINT p = PenToDestination(view, point);
    SPOINT work = p;
    // Kept outside the branch because the gesture is created much later; it stays empty when the
    // object needs no mapping.
    std::optional<MATRIX> objectInverse;
    if (numPointsForCubic) {
        if (insidePenShape) {
            MATRIX inverse;
            if (PenObjectInverse(penShape, &inverse))
                work = PenMapped(inverse, p);
        }
    } else {
        CSketchViewTarget target;
        target.point = p;
        if (!HitSelectedPath(view, &target))
            view->FindTarget(&target);
        if (target.obj && target.obj->GetMultiPicObj() && target.obj->IsPicShape()) {
            auto* drawing = static_cast<CPicShape*>(target.obj);
            shape = &drawing->shape;
            EnsurePenCurveList(shape);
            MATRIX inverse;
            if (PenObjectInverse(drawing, &inverse)) {
                work = PenMapped(inverse, p);
                objectInverse = inverse;
            }
            if (target.edge && PenObjectDrawing()) {
                // Frees the object prepared above before the one under the pointer is borrowed;
                // assigning directly would leak it.
                ForgetPenShape();
                penShape = drawing;
                penShapeBorrowed = true;
                insidePenShape = true;
            }
        }
    }
    const int tolerance = view->HitMaxErr();
    // Measured before snapping, which could move the press onto or away from the last anchor.
    const bool atLastAnchor = numPointsForCubic && PenNear(work, cubicPoints[0], tolerance);
    CBezierCurveList* list = EnsurePenCurveList(shape);

    if (tolerance > 0) {
        PenSnap(view, work, tolerance);
        if (DoPixelSnapping(view)) {
            SPOINT snapped = work;
            // The first argument is 1 for an odd stroke width and 0 for an even one: a thickness
            // of 20 gives 20 / 20 = 1, odd; 40 gives 2, even.
            SnapToPixel((strokeStyle.thickness / 20) % 2 != 0 ? 1 : 0, 20, &work, &snapped);
            work = snapped;
        }
    }
    tagBezierFindInfo info;
    info.flags = 3;
    info.point = work;
    info.tolerance = tolerance;
    // Searches with the snapped point, so the hit agrees with where an anchor would be placed.
    list->FindBezierPoints(&info);
    // A motion tween's frame takes no new points.
    if (PenOnMotionFrame(view) && (m == kPenModePen || m == kPenModeAddAnchor))
        return;
    // The press hit no curve of the shape under it, so the new path goes into the pen's own object
    // rather than that shape.
    if (PenObjectDrawing() && info.hitKind == tagBezierFindInfo::hitNothing && penShape &&
        shape != &penShape->shape) {
        shape = &penShape->shape;
        list = EnsurePenCurveList(shape);
        insidePenShape = penShapeBorrowed;
    }
    // MouseMove reads this after an undo to decide whether a path can be resumed, so a new path
    // must not inherit the old value.
    if (!numPointsForCubic)
        list->penPathOpen = false;
    const bool retract = numPointsForCubic && !(option && command) && atLastAnchor;

    bool pathWasSelected = true;
    if (info.hitKind == tagBezierFindInfo::hitAnchor || info.hitKind == tagBezierFindInfo::hitBody) {
        drawPathOnce = false;
        CDWordArray connected;
        CBezierCurveEdit::GetSlowListOfConnectedCurves(*list, view, static_cast<long>(info.curveIndex), 0,
                                                       connected, nullptr);
        // The list needs at least the hit curve, as both the selection test and the selecting
        // below work on it.
        if (connected.GetSize() == 0)
            connected.Add(static_cast<uint32_t>(info.curveIndex));
        const bool allSelected = list->AreCurvesInSegmentListSelected(connected, false);
        if (allSelected) {
            // On a path already selected these combinations have nothing to do: deleting on a
            // curve body, adding on an anchor, and a convert tap on a body.
            if ((info.hitKind == tagBezierFindInfo::hitBody && m == kPenModeDeleteAnchor) ||
                (info.hitKind == tagBezierFindInfo::hitAnchor && m == kPenModeAddAnchor) ||
                (info.hitKind == tagBezierFindInfo::hitBody && penWasTapped && m == kPenModeConvertAnchor))
                return;
        } else {
            // The old selection is cleared only when no path is in progress; otherwise the path
            // being drawn would lose its selection when joined to another.
            if (!numPointsForCubic) {
                list->SelectAllCurveSegments(0);
                list->SelectAllCurveBCPS(0);
            }
            list->SelectCurveSegmentsInList(connected, 1);
        }
        // An anchor that starts a path goes to the subselection tool too,
        // for its selection: its gesture carries a press that ends here.
        if (m == kPenModePen && !numPointsForCubic && info.hitKind == tagBezierFindInfo::hitAnchor) {
            const SPOINT units{info.hitPoint.x * 256, info.hitPoint.y * 256};
            if (!allSelected || list->FindConnections(&units, nullptr, nullptr, 128, 256) < 2) {
                gesture = SubselectionGesture(view, point, lastPoint, option, shift, command, true, false);
                gestureIsSubselection = gesture != nullptr;
            }
        }
        if (!allSelected) {
            view->InvalidateAllDocViewRects(nullptr, false, false);
            if (option && command)
                return;
            pathWasSelected = false;
            // Pressing the body of an unselected path only selects it; a second press can then add
            // or convert a point.
            if (info.hitKind == tagBezierFindInfo::hitBody && !numPointsForCubic &&
                (m == kPenModePen || m == kPenModeConvertAnchor))
                return;
        }
    } else if (m == kPenModeAddAnchor || m == kPenModeDeleteAnchor || m == kPenModeConvertAnchor) {
        return;
    }

    // The count goes from 0 to 2 for a first anchor, from 2 to 4 when a segment is completed, and
    // from 4 back to 2.
    numPointsForCubic = numPointsForCubic == 2 ? 4 : 2;
    if (numPointsForCubic == 4 && list->NewestCreatedCurveWasDeleted()) {
        // An undo took away the last segment: resume from the curve left.
        long curve = list->GetCurveIndexFromPt(&cubicPoints[0], tolerance);
        if (curve < 0)
            curve = list->GetNewestCreatedCurveIndex();
        if (CBezierCurveDef* def = list->GetCurveSegment(curve); def && def->bcpCount == 4) {
            const SPOINT end = def->bcps[3].pt, in = def->bcps[2].pt;
            cubicPoints[0] = end;
            // The handle is always mirrored here, whereas MouseMove uses a stored outgoing handle
            // if it differs from the incoming one.
            cubicPoints[1] = SPOINT{2 * end.x - in.x, 2 * end.y - in.y};
        } else {
            // No full curve is left to continue from, so this press begins a new path.
            numPointsForCubic = 2;
        }
        list->SetNewestCreatedCurveWasDeleted(false);
    }
    if ((option && command) || retract) {
        drawPathOnce = false;
        // With Option and Command, or on the last anchor, no segment is added; the press leaves
        // just an anchor and its handle.
        numPointsForCubic = 2;
    }
    const SPOINT press = work;
    gestureIsSubselection = false;
    // Replaces a subselection gesture created above for an anchor that starts a path; that one
    // survives only if the method returned earlier. The flag was cleared just before, so the
    // finish point is not converted to root coordinates.
    gesture = std::make_unique<DragGestureBezierPenStroke>(this, view, press, option, shift, command, m, shape, list,
                                                           penShape, insidePenShape, pathWasSelected, atLastAnchor,
                                                           retract, info, objectInverse ? &*objectInverse : nullptr);
    // Updating at once lets a tap, which gets no drag updates, take the same route as a drag.
    gesture->DragUpdate(press, press, PenToDestination(view, lastPoint), option, shift, command);
}

void CBezierPenTool::Draw(CDraw* draw)
{
    if (gesture) {
        gesture->Draw(draw);
        return;
    }
    if (!numPointsForCubic || !lastView || !draw)
        return;
    const bool trail =
        kestoprocore::KSPreferences::GetProfileInt(u"Application", u"ShowBexwStylePenTrail", 0) != 0;
    // Without the trail preference the path is drawn only for the first repaint after a press that
    // set drawPathOnce; clearing the flag below ends that.
    if (!trail && !drawPathOnce)
        return;
    drawPathOnce = false;
    SPOINT pts[4] = {cubicPoints[0], cubicPoints[1], cubicPoints[2], cubicPoints[3]};
    if (PenObjectDrawing() && PenShape()) {
        MATRIX m;
        penShape->GetMatrix(&m);
        // Only the anchor and handle are in the object's coordinates. MouseMove stores the
        // pointer's point in the destination's, so mapping it too would shift it.
        pts[0] = PenMapped(m, pts[0]);
        pts[1] = PenMapped(m, pts[1]);
    }
    // The trail adds the pointer's point: with a count of 2, three points are drawn, the third
    // being slot 2.
    CBezierCurveDragDraw::DrawCurveInProgress(lastView, draw, pts, numPointsForCubic + (trail ? 1 : 0), nullptr,
                                              false, false);
}

// Draws only a running gesture; the path between presses is drawn by the other overload.
void CBezierPenTool::Draw(nubraui::drawbot::Drawbot* surface)
{
    if (gesture)
        gesture->Draw(surface);
}

void CBezierPenTool::ListenToMessage(const StrokeColorChangedMessage&)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // Ignored while the pen is not the active tool, since Activate loads the whole stroke again.
    if (tools && tools->TheBezierPenToolIsActive(false))
        strokeStyle.fill = theColorManager.m_strokeLine.fill;
}

void CBezierPenTool::ListenToMessage(const StrokeStyleChangedMessage&)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (tools && tools->TheBezierPenToolIsActive(false))
        LoadStroke();
}

void CBezierPenTool::ListenToMessage(const ksadocmodel::messaging::LayerChangedMessage&)
{
    // The path belongs to the layer it was started on, so the next press starts anew. Curves
    // already added are not touched.
    numPointsForCubic = 0;
}

void CBezierPenTool::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    if (message.view == lastView) {
        // The gesture was created with this view and must not outlive the link. With lastView
        // null, the next PenShape call also drops a borrowed shape.
        gesture.reset();
        numPointsForCubic = 0;
        lastView = nullptr;
    }
}
