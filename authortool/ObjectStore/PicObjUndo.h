// The undo record of a tree node: its links, its four persistent state bits
// and its transformation point. Applying it swaps the saved state with the
// current one (recording the current one first), so undo and redo use the
// same operation. A record of a cleared object keeps the object alive; when
// the history drops the record, the object is deleted.
#pragma once

#include <cstdint>

#include "History/Undo.h"
#include "playerengine/Geometry.h"

class CPicObj;
class CDocumentModel;
class CSketchDoc;

class CPicObjUndoItem : public CUndoItem
{
public:
    // Takes the object's current state; `kind` is a CPicObj::UndoKind.
    CPicObjUndoItem(CDocumentModel* doc, CPicObj* object, int kind);
    // For a cleared object that only the history still held, ends its life.
    ~CPicObjUndoItem() override;
    void Apply() override;

    CPicObj* GetObject() const { return m_object; }
    int GetKind() const { return m_kind; }

private:
    CPicObj* m_object;
    CPicObj* m_parent;
    CPicObj* m_next;
    CPicObj* m_prev;
    CPicObj* m_lastChild;
    CPicObj* m_firstChild;
    uint8_t m_state;  // bits 0 to 3 of the state byte
    uint8_t m_kind;
    SPOINT m_center;
    CDocumentModel* m_doc;
};
