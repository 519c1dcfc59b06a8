// A matrix given to an element as one undoable change: SetPicObjMatrix sets
// the element's matrix, tells the live stage of the new transform, marks
// the document modified and, while an undo transaction records, adds a
// CMatrixUndoItem that gives the element its old matrix back (recording the
// reverse change for redo).
#pragma once

#include "History/Undo.h"
#include "playerengine/Geometry.h"

class CPicObj;

void SetPicObjMatrix(CPicObj* element, const MATRIX& matrix);

class CMatrixUndoItem final : public CUndoItem {
public:
    CMatrixUndoItem(const MATRIX& set, const MATRIX& replaced, CPicObj* element)
        : m_set(set), m_replaced(replaced), m_element(element)
    {
    }
    void Apply() override;

    const MATRIX& SetMatrix() const { return m_set; }
    const MATRIX& ReplacedMatrix() const { return m_replaced; }

private:
    MATRIX m_set;
    MATRIX m_replaced;
    CPicObj* m_element;  // not owned
};
