#include "ObjectStore/PicShapeUndo.h"

#include "ObjectStore/PicEnvelope.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"

bool PrimitiveUndoWanted(CPicShape* object)
{
    object->boundsValid = false;
    object->Invalidate(CPicObj::kInvalidateSelf);
    object->boundsValid = false;
    if (object->undoSaved)
        return false;
    CUndoTransaction* transaction = CUndoTransaction::theUndo;
    CDocumentModel* doc = object->OwnerModel();
    if (!transaction || (doc && doc != transaction->GetDocModel())) {
        object->shape.undo = nullptr;
        return false;
    }
    return true;
}

CPicShapeUndoItem::CPicShapeUndoItem(CPicShape* object, bool redoSide) : m_object(object), m_savedMatrix(object->matrix)
{
    if (const PicEnvelope* envelope = object->GetEnvelope())
        m_envelope = envelope->Copy();
    ShapeUndoInit(&m_shapeUndo, &object->shape);
    m_shapeUndo.redoSide = redoSide ? 1 : 0;
}

CPicShapeUndoItem::~CPicShapeUndoItem()
{
    // The object may be gone already (an older item of the history owned
    // it); the shape lets go of the record when its edit ends.
    ShapeUndoFree(&m_shapeUndo);
    delete m_envelope;
}

void CPicShapeUndoItem::Apply()
{
    CPicShape* object = m_object;
    object->SaveUndo();
    if (!MatrixEqual(&m_savedMatrix, &object->matrix)) {
        object->Invalidate(CPicObj::kInvalidateSelf);
        object->matrix = m_savedMatrix;
        object->boundsValid = false;
        if (CDocumentModel* doc = object->OwnerModel())
            doc->GetStagePlayerManager().CacheChangedObjects(object, true);
    }
    object->ClearEnvelope(2);
    if (m_envelope) {
        const bool twentyFive = m_envelope->HasTwentyFivePoints();
        object->SetProxyEnvelopePoints(m_envelope->proxyPoints, twentyFive);
        object->SetEnvelopeShape(&m_envelope->shape, twentyFive);
    }
    // Replaying a step of the transaction still being recorded (an abort):
    // the record must not take in its own replay, nor outlive its
    // transaction as the shape's open record.
    if (object->shape.undo == &m_shapeUndo)
        object->shape.undo = nullptr;
    ShapeUndoApply(&m_shapeUndo);
}
