#include "DrawingTools/ToolDoubleClickHandler.h"

#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"

ToolDoubleClickHandler::ToolDoubleClickHandler(CSketchView* view, const SPOINT& point, bool option, bool command,
                                               bool shift, bool replaceSelection, unsigned int& cursor)
    : m_view(view), m_point(point), m_cursor(cursor), m_option(option), m_command(command), m_shift(shift),
      m_replaceSelection(replaceSelection)
{
    m_target.point = point;
}

int ToolDoubleClickHandler::DoLButtonDblClk()
{
    if (!m_view)
        return 0;
    if (HandleCenterPoint())
        return 1;
    m_view->FindTarget(&m_target);
    if (m_target.onMotionPath)
        return 0;
    if (m_target.guide)
        return HandleGuide() ? 1 : 0;
    if (m_target.obj)
        return HandleGradientHandle(false) || HandleObject() ? 1 : 0;
    if (m_target.shapeObj) {
        if (m_target.edge && (m_target.edge->line & 0x7fff) != 0)
            return HandleEdge() ? 1 : 0;
        if (m_target.contour)
            return HandleGradientHandle(true) || HandleContour() ? 1 : 0;
        return 0;
    }
    return HandleExit() ? 1 : 0;
}

bool ToolDoubleClickHandler::HandleObject()
{
    CPicObj* object = m_target.obj;
    if (object->IsPicSymbol()) {
        m_view->EditSymbolInPlace(static_cast<CPicSymbol*>(object));
        return true;
    }
    CPicShape* shape = object->GetCPicShapePtr();
    if (shape && !object->IsPicFrame() && (shape->IsGroup() || object->GetObjectBits() != 0)) {
        m_view->EditGroup(shape, true);
        return true;
    }
    return false;
}

bool ToolDoubleClickHandler::HandleExit()
{
    if (m_view->InGroup()) {
        m_view->ExitGroupToParent();
        return true;
    }
    if (m_view->InSymbolInPlace())
        return m_view->ExitSymbolInPlace();
    return false;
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
    if (single && single->IsPicFrame())
        single = nullptr;
    SPOINT p = m_point;
    if (!m_view->HitHandles(&p, true) || m_view->GetHandleHit() != 8) {
        // On the object's registration point the transformation point goes
        // back too, but as no step.
        if (!single)
            return false;
        MATRIX m;
        single->GetMatrix(&m);
        const SPOINT origin{m.tx, m.ty};
        if (PointDistance(&origin, &m_point) >= m_view->HitHandleErr())
            return false;
        single->ResetCenter();
        m_view->UpdateHandles();
        m_view->InvalidateDocRect(nullptr, false, false);
        return true;
    }
    constexpr int kEditSetTransformationPoint = 190;
    RunAsUndoStep(page, TransactionDescriptor(kEditSetTransformationPoint), [&] {
        if (single)
            single->ResetCenter();
        else
            m_view->SetProxyCenter(nullptr);
    });
    m_view->UpdateHandles();
    m_view->InvalidateDocRect(nullptr, false, false);
    return true;
}
