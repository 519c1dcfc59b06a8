// CPicShapeUndoItem: the state of one shape object before the first change
// of a transaction: its matrix, the undo record of its shape, which collects
// the old state of every edge the transaction changes, and a copy of its
// envelope.
#pragma once

#include "Geometry/Shape.h"
#include "History/Undo.h"

class CPicShape;
struct PicEnvelope;

// Before a rectangle or oval primitive's parameters change: drops its
// cached bounds, invalidates its drawing and tells whether its state is
// still to be recorded (a transaction is under way, the object belongs to
// that transaction's document or to none, and it is not recorded yet).
// Without such a transaction its shape keeps no undo record.
bool PrimitiveUndoWanted(CPicShape* object);

class CPicShapeUndoItem : public CUndoItem
{
public:
    // Opens the record on the object's shape; redoSide marks a record made
    // while an undo step is being applied.
    CPicShapeUndoItem(CPicShape* object, bool redoSide);
    ~CPicShapeUndoItem() override;

    // Records the object's current state in the open transaction, then puts
    // the saved matrix, envelope and edges back.
    void Apply() override;

    CPicShape* GetObject() const { return m_object; }
    const MATRIX& GetSavedMatrix() const { return m_savedMatrix; }
    // The envelope the object had, or null.
    const PicEnvelope* GetSavedEnvelope() const { return m_envelope; }

private:
    CPicShape* m_object;   // not owned
    MATRIX m_savedMatrix;
    SHAPE_UNDO m_shapeUndo;
    PicEnvelope* m_envelope = nullptr;   // owned
};
