#include "ObjectStore/PicShapeUndo.h"

#include "ObjectStore/PicShape.h"
#include "ObjectStore/standin/SketchDoc.h"
#include "ObjectStore/standin/StagePlayer.h"

CPicShapeUndoItem::CPicShapeUndoItem(CPicShape* object, bool redoSide) : m_object(object), m_savedMatrix(object->matrix)
{
    ShapeUndoInit(&m_shapeUndo, &object->shape);
    m_shapeUndo.redoSide = redoSide ? 1 : 0;
}

CPicShapeUndoItem::~CPicShapeUndoItem()
{
    // The object may be gone already (an older item of the history owned
    // it); the shape lets go of the record when its edit ends.
    ShapeUndoFree(&m_shapeUndo);
}

void CPicShapeUndoItem::Apply()
{
    CPicShape* object = m_object;
    object->SaveUndo();
    if (!MatrixEqual(&m_savedMatrix, &object->matrix)) {
        object->Invalidate(CPicObj::kInvalidateSelf);
        object->matrix = m_savedMatrix;
        object->boundsValid = false;
        if (CSketchDoc* doc = object->OwnerDoc())
            doc->GetStagePlayerManager().CacheChangedObjects(object, true);
    }
    ShapeUndoApply(&m_shapeUndo);
}
