#include "ObjectStore/PicObjCloner.h"

#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"

namespace {

// The shape's own edges and fills, merged into the copy's fresh shape; the
// copy keeps its own change hook.
void CopyDrawing(CPicShape* source, CPicShape* copy)
{
    const auto proc = copy->shape.changeProc;
    void* const context = copy->shape.changeContext;
    ShapeFree(&copy->shape);
    ShapeInit(&copy->shape, nullptr);
    ShapeMerge(&source->shape, &copy->shape, 0);
    copy->shape.changeProc = proc;
    copy->shape.changeContext = context;
}

} // namespace

CPicObj* PicObjCloner::Clone(CPicObj* source)
{
    m_result = nullptr;
    if (source)
        source->Accept(*this);
    return m_result;
}

void PicObjCloner::CopyPicObj(CPicObj* source, CPicObj* copy)
{
    copy->SetFloater(source->IsFloater());
    copy->Select(source->IsSelected(), false);
    copy->Lock(source->IsLocked(), (source->GetStateBits() & CPicObj::kSecondaryLock) != 0);
    copy->SetObjectBits(source->GetObjectBits());
    if (source->HasCenter()) {
        SPOINT center;
        source->GetCenter(&center);
        copy->SetCenter(&center);
    }
    for (CPicObj* child = source->GetFirstChild(); child; child = child->GetNext()) {
        if (CPicObj* childCopy = Clone(child))
            copy->AddChild(childCopy, CPicObj::kLast);
    }
}

void PicObjCloner::VisitDefault(ksadocmodel::IAcceptVisitor*)
{
    m_result = nullptr;
}

void PicObjCloner::VisitCPicShape(CPicShape* object)
{
    m_result = nullptr;
    auto* copy = new CPicShape(true);
    try {
        CopyPicObj(object, copy);
        copy->SetMatrix(&object->matrix);
        CopyDrawing(object, copy);
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::VisitCPicOval(CPicOval* object)
{
    m_result = nullptr;
    auto* copy = new CPicOval;
    try {
        CopyPicObj(object, copy);
        copy->SetMatrix(&object->matrix);
        copy->rect = object->rect;
        copy->closePath = object->closePath;
        copy->startAngle = object->startAngle;
        copy->endAngle = object->endAngle;
        copy->innerRadius = object->innerRadius;
        SHAPE_LINE line;
        object->GetPrimitiveLine(&line);
        copy->SetPrimitiveLine(line);
        SHAPE_FILL fill;
        object->GetPrimitiveFill(&fill);
        copy->SetPrimitiveFill(fill);
        copy->UpdatePrimitiveShape();
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::VisitCPicRect(CPicRect* object)
{
    m_result = nullptr;
    auto* copy = new CPicRect;
    try {
        CopyPicObj(object, copy);
        copy->SetMatrix(&object->matrix);
        copy->lockFlag = object->lockFlag;
        copy->topLeftRadius = object->topLeftRadius;
        copy->bottomLeftRadius = object->bottomLeftRadius;
        copy->topRightRadius = object->topRightRadius;
        copy->bottomRightRadius = object->bottomRightRadius;
        copy->keyline = object->keyline;
        SHAPE_LINE line;
        object->GetPrimitiveLine(&line);
        copy->SetPrimitiveLine(line);
        SHAPE_FILL fill;
        object->GetPrimitiveFill(&fill);
        copy->SetPrimitiveFill(fill);
        copy->UpdatePrimitiveShape();
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}
