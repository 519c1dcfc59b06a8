/*
 * Turns one double click into an action by trying three stages in turn: the transformation point,
 * the thing under the click, then leaving the current level. A stage that answers false hands the
 * click to the next. HandleTarget fills m_target, which HandleObject and the overridable hooks
 * then read, so none of them may run before it. Hit tests use m_point as it was passed in, while
 * m_rootPoint only goes into the undo descriptor.
 */
#include "DrawingTools/ToolDoubleClickHandler.h"

#include <cstdlib>

#include "SketchView/standin/StageAlerts.h"
#include "DrawingTools/Tool.h"
#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "Utility/CStringZ.h"

namespace {

constexpr int kEditSetTransformationPoint = 190;
constexpr int kEditDoubleClick = 162;
constexpr int kEditUndefined = 1;
constexpr int kKindSelection = 262;

// Either of the two bits is enough; a null object or one that is not a shape answers false.
bool IsDoubleClickPrimitive(const CPicObj* object)
{
    return object && object->IsPicShape() &&
           (object->GetObjectBits() & (CPicShape::kOvalObject | CPicShape::kRectangleObject)) != 0;
}

// Tests a square, not a circle, with its border included: at tolerance 4, (14, 6) is near (10, 10)
// and (15, 10) is not. Widening to 64 bits first keeps the difference of two far apart 32-bit
// coordinates from overflowing.
bool Near(const SPOINT& a, const SPOINT& b, int32_t tolerance)
{
    return std::abs(int64_t{a.x} - b.x) <= tolerance && std::abs(int64_t{a.y} - b.y) <= tolerance;
}

} // namespace

ToolDoubleClickHandler::ToolDoubleClickHandler(CSketchView* view, const SPOINT& point, bool option, bool command,
                                               bool shift, bool replaceSelection, unsigned int& cursor)
    : m_view(view), m_point(point), m_rootPoint(point), m_cursor(cursor), m_option(option), m_command(command),
      m_shift(shift), m_replaceSelection(replaceSelection)
{
    m_target.point = point;
    // Double clicks find texts anywhere in their box.
    m_target.textByBounds = true;
    if (view)
        TransformPointSymbolToRoot(view, &m_rootPoint);
}

int ToolDoubleClickHandler::DoLButtonDblClk()
{
    if (!m_view)
        return 0;
    // The answer of HandleExit is dropped, so the result is 1 even when there was no level to
    // leave.
    if (!HandleCenterPoint() && !HandleTarget())
        HandleExit();
    return 1;
}

bool ToolDoubleClickHandler::HandleCenterPoint()
{
    const int mode = m_view->GetMode();
    if (mode != 1 && mode != 2 && mode != 7)
        return false;
    CDocumentPage* page = m_view->GetPage();
    if (!page)
        return false;
    CPicObj* single = m_view->GetTheSingleSelectedObject(false);
    // A selected frame is treated like a multiple selection, so the selection proxy below supplies
    // its points.
    if (single && single->IsPicFrame())
        single = nullptr;
    // The transformation point and the registration point (the origin) as
    // the view shows them.
    SPOINT centre{0, 0}, origin{0, 0};
    MATRIX m;
    if (single) {
        // The transformation point in the object's own space, then placed.
        single->GetMatrix(&m);
        // With a matrix that only moves by (100, 50) and an own centre of (20, 10), centre becomes
        // (120, 60) and origin (100, 50).
        SPOINT own{0, 0};
        single->GetXformCenter(&own);
        MatrixTransformPoint(&m, &own, &centre);
        const SPOINT zero{0, 0};
        MatrixTransformPoint(&m, &zero, &origin);
    } else {
        if (m_view->SelProxyCount() == 0)
            return false;
        m_view->GetSelProxyMat(&m);
        SPOINT proxyCentre{0, 0};
        m_view->GetProxyCenter(&proxyCentre);
        MatrixTransformPoint(&m, &proxyCentre, &centre);
        const SPOINT zero{0, 0};
        MatrixTransformPoint(&m, &zero, &origin);
    }
    const int32_t tolerance = m_view->HitHandleErr();
    // HitHandles gets the address of a copy, so m_point still holds the click for the registration
    // point test and the later stages.
    SPOINT probe = m_point;
    const bool onCentre = Near(m_point, centre, tolerance) ||
                          (m_view->HitHandles(&probe, true) && m_view->GetHandleHit() == 8);
    if (onCentre) {
        RunAsUndoStep(page, TransactionDescriptor(kEditSetTransformationPoint), [&] {
            if (single)
                single->ResetCenter();
            else
                m_view->SetProxyCenter(nullptr);
        });
        m_view->UpdateHandles();
    } else if (single && Near(m_point, origin, tolerance)) {
        // The registration point: the transformation point goes back
        // without a step of its own.
        single->ResetCenter();
        m_view->UpdateHandles();
    } else {
        return false;
    }
    m_view->InvalidateDocRect(nullptr, false, false);
    return true;
}

bool ToolDoubleClickHandler::HandleTarget()
{
    m_view->FindTarget(&m_target);
    // Runs whatever was hit, even nothing, and before m_target is read, so an override can still
    // affect what follows.
    HandleCreateNewKeyFrame();
    // A tween's motion path is reshaped by drags, not entered or taken
    // apart: the double click ends on it with nothing changed.
    if (m_target.onMotionPath)
        return true;
    if (CPicObj* object = m_target.obj) {
        // Objects of other kinds are not finished here; they fall through to the edge, fill and
        // guide tests.
        const bool editable = object->IsPicSymbol() || object->IsPicText() || object->IsPicVeldsparText() ||
                              object->IsPicBitmap() || object->IsPicVideoStream() || object->IsPicShape();
        if (editable)
            return HandleGradientHandle(false) || HandleObject();
    }
    // Only the low 15 bits count: a line value of 0x8000 masks to 0, so such an edge is passed
    // over and the fill is tried.
    if (m_target.edge && (m_target.edge->line & 0x7fff) != 0)
        return HandleEdge();
    if (m_target.contour)
        return HandleGradientHandle(true) || HandleContour();
    if (m_target.guide)
        return HandleGuide();
    return false;
}

bool ToolDoubleClickHandler::HandleObject()
{
    CPicObj* object = m_target.obj;
    const bool primitive = IsDoubleClickPrimitive(object);
    if (primitive) {
        // The question comes before the undo step is opened, so a cancelled conversion has changed
        // nothing.
        CStringZ title, text;
        title.LoadString("$$$/IDS_WARNING_RECTANGLE_TITLE=Edit Object");
        text.LoadString("$$$/IDS_WARNING_RECTANGLE=To edit this object, Kesto must convert it to a drawing object");
        // Cancelled: the current level is left instead.
        if (stagealerts::GetAlerts().ShowWarning(title, text) == 2)
            return false;
    }
    if (object->IsPicSymbol()) {
        auto* instance = static_cast<CPicSymbol*>(object);
        if (instance->CanEditScale9InPlace()) {
            m_view->EditSymbolInPlace(instance);
        } else {
            // OnCmdButtonEdit takes no instance, so the selection is first cut down to this one.
            m_view->DeselectAll();
            instance->Select(true, true);
            m_view->OnCmdButtonEdit();
        }
        return true;
    }
    CDocumentPage* page = m_view->GetPage();
    if (!page)
        return true;
    TransactionDescriptor descriptor(kEditDoubleClick);
    // The leading 4 is the number of values that follow it; change both together.
    descriptor.SetArguments(4, m_rootPoint, m_option, m_shift, m_replaceSelection);
    TryAsUndoStep(page, descriptor, [&] {
        if (primitive) {
            // The conversion needs the shape still in place, so Orphan and Clear come after it.
            // Since object is captured by reference, the tests below see the drawing object
            // instead of the primitive.
            auto* shape = static_cast<CPicShape*>(object);
            object = shape->ConvertToDrawingObject();
            shape->Orphan();
            shape->Clear();
            if (!object)
                return;
        }
        if (object->IsPicText()) {
            if (m_option)
                return;
            auto* text = static_cast<CPicText*>(object);
            m_view->DeselectAll();
            m_view->ActivateText(text);
            // Equal start and end make an empty selection, which is the caret at the clicked
            // character.
            SPOINT at = m_point;
            bool outside = false;
            const int pos = text->PointToPos(&at, &outside);
            text->SetSelection(pos, pos);
            m_view->InvalidateDocRect(nullptr, false, false);
        } else if (object->IsPicVeldsparText()) {
            if (m_option)
                return;
            // As the text tool edits a flow: from the nearest earlier
            // container whose controller holds its text.
            auto* holder = static_cast<CPicVeldsparText*>(object);
            // The limit ends the walk even if containers link in a ring. If the chain runs out,
            // holder is null and the clicked container is activated instead.
            for (int i = 0; i < CPicVeldsparText::kMaxChain && holder &&
                            !VeldsparDozade::containerControllerHasText(holder);
                 ++i)
                holder = holder->GetConnectedObject(0);
            m_view->DeselectAll();
            m_view->ActivateText(holder ? holder : object);
            m_view->InvalidateDocRect(nullptr, false, false);
        } else if (object->IsPicShape() && !object->IsPicFrame()) {
            RunAsUndoStep(page, TransactionDescriptor(kEditUndefined), [&] {
                m_view->DeselectAll();
                object->Select(true, true);
                object->ClearEnvelope(2);
                m_view->OnGroupEntergroup();
            });
        }
    }, kKindSelection);
    return true;
}

// A group is left before the symbol that contains it, so each double click goes up one level. With
// neither a group nor an in-place symbol open the answer is false.
bool ToolDoubleClickHandler::HandleExit()
{
    if (!m_view->InSymbolInPlace() || m_view->InGroup()) {
        if (!m_view->InGroup())
            return false;
        m_view->ExitGroupToParent();
        return true;
    }
    return m_view->ExitSymbolInPlace();
}
