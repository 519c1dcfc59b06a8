#pragma once
// Measuring an object as a drag would leave it: the object is transformed
// there and back, and this puts everything the measuring touched back as it
// was, however the measuring ends.
#include <cstdint>

#include "History/Undo.h"
#include "ObjectStore/PicObj.h"
#include "playerengine/Geometry.h"

namespace tarvel {

// Puts an object's placement, 3D matrix, self-changed bit and the open
// undo transaction back when the measuring ends. The 3D matrix is set aside
// at once (the object is measured flat); the rest once `Detach` is called.
class MeasureRestorer
{
public:
    explicit MeasureRestorer(CPicObj* object) : m_object(object)
    {
        m_has3D = object->HasMatrix3D();
        if (m_has3D) {
            object->GetMatrix3D(&m_matrix3D);
            object->SetMatrix3D(Matrix3D(), false);
        }
    }
    // The 2D part: the transaction is detached, the matrix and centre saved.
    void Detach()
    {
        m_detached = true;
        m_undo = CUndoTransaction::theUndo;
        CUndoTransaction::theUndo = nullptr;
        m_stateBits = m_object->GetStateBits();
        m_object->GetMatrix(&m_matrix);
        m_hasCenter = m_object->HasCenter();
        if (m_hasCenter)
            m_center = m_object->GetStoredCenter();
    }
    ~MeasureRestorer()
    {
        if (m_detached) {
            if (m_hasCenter)
                m_object->SetCenter(&m_center);
            m_object->SetMatrix(&m_matrix);
            m_object->RestoreStateBits(CPicObj::kSelfChanged, m_stateBits);
            CUndoTransaction::theUndo = m_undo;
        }
        if (m_has3D)
            m_object->SetMatrix3D(m_matrix3D, false);
    }
    MeasureRestorer(const MeasureRestorer&) = delete;
    MeasureRestorer& operator=(const MeasureRestorer&) = delete;

private:
    CPicObj* m_object;
    bool m_has3D = false;
    Matrix3D m_matrix3D;
    bool m_detached = false;
    CUndoTransaction* m_undo = nullptr;
    uint8_t m_stateBits = 0;
    MATRIX m_matrix{fixed1, 0, 0, fixed1, 0, 0};
    bool m_hasCenter = false;
    SPOINT m_center{0, 0};
};

} // namespace tarvel
