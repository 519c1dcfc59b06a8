/*
 * Sets an element's matrix and records the way back; undo runs through the same function, so
 * applying an item records its opposite.
 */
#include "ObjectStore/MatrixUndoItem.h"

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"

void SetPicObjMatrix(CPicObj* element, const MATRIX& matrix)
{
    if (!element)
        return;
    MATRIX old;
    MatrixIdentity(&old);
    // Read before SetMatrix replaces it, since the undo item needs the old value.
    element->GetMatrix(&old);
    MATRIX given = matrix;
    element->SetMatrix(&given);
    if (CDocumentModel* doc = element->OwnerModel()) {
        doc->GetStagePlayerManager().CacheUpdateTransform(element);
        doc->SetModifiedFlag(true, true);
    }
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->AddItem(new CMatrixUndoItem(matrix, old, element));
}

void CMatrixUndoItem::Apply()
{
    if (!m_element)
        return;
    SetPicObjMatrix(m_element, m_replaced);
    m_element->Invalidate(1);
}
