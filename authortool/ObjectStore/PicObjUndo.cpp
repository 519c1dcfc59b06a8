/*
 * Plays tree-node history in both directions. Apply lets the object record its present state under
 * the opposite kind, writes the saved links, state bits and center back, and then reports the
 * difference to the parent, the displays and the stage selection. Only the object's own pointers
 * are assigned here, not those of its siblings.
 */
#include "ObjectStore/PicObjUndo.h"

#include "Geometry/ChangeClock.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/DocumentModel.h"

namespace {

constexpr uint8_t kSavedStateBits = CPicObj::kSelected | CPicObj::kLocked | CPicObj::kSecondaryLock
    | CPicObj::kFloater;

} // namespace

CPicObjUndoItem::CPicObjUndoItem(CDocumentModel* doc, CPicObj* object, int kind)
    : m_object(object), m_parent(object->m_parent), m_next(object->m_next), m_prev(object->m_prev),
      m_lastChild(object->m_lastChild), m_firstChild(object->m_firstChild),
      m_state(object->m_stateBits & kSavedStateBits), m_kind(static_cast<uint8_t>(kind)),
      m_center(object->m_center), m_doc(doc)
{
}

CPicObjUndoItem::~CPicObjUndoItem()
{
    // Apply resets m_kind, so a record that has been played ends here and leaves the object alone.
    if (m_kind != CPicObj::kUndoCleared)
        return;
    if (!m_object->InDocument() && m_doc)
        m_doc->GetPendingDeletions().Remove(m_object);
    m_object->OnDelete();
}

void CPicObjUndoItem::Apply()
{
    CPicObj* object = m_object;
    int opposite = CPicObj::kUndoStateChange;
    if (m_kind == CPicObj::kUndoCleared) {
        opposite = CPicObj::kUndoCreated;
    } else if (m_kind == CPicObj::kUndoCreated) {
        // Undoing a creation clears the object, so the record made for redo is of the cleared kind
        // and takes over holding it.
        object->NotifyClear();
        opposite = CPicObj::kUndoCleared;
    }
    // This has to come before any field is written, or the redo record would hold the restored
    // values.
    object->SaveUndo(opposite, m_doc);

    CPicObj* currentParent = object->m_parent;
    const bool parentChanged = currentParent != m_parent;
    if (currentParent && parentChanged)
        currentParent->ChildRemoved(object);

    const uint8_t before = object->m_stateBits;
    const bool selectionChanged = ((before ^ m_state) & CPicObj::kSelected) != 0;
    const bool floaterChanged = ((before ^ m_state) & CPicObj::kFloater) != 0;
    // Bits outside the mask keep their current value: with before 0xA5 and m_state 0x02 the result
    // is 0xA2.
    object->m_stateBits = static_cast<uint8_t>((before & ~kSavedStateBits) | m_state);
    object->SetParent(m_parent);
    object->m_next = m_next;
    object->m_prev = m_prev;
    object->m_lastChild = m_lastChild;
    object->m_firstChild = m_firstChild;
    object->m_center = m_center;
    changeclock::Tick();

    // The record has been played; it no longer holds a cleared object (the
    // redo record made above does, when there is one).
    m_kind = CPicObj::kUndoStateChange;

    if (parentChanged && m_parent) {
        // ChildAdded runs once the links are in place, and the selection steps below are skipped
        // on this path.
        m_parent->ChildAdded(object);
        return;
    }
    CDocumentModel* doc = object->OwnerModel();
    if (!doc)
        return;
    const bool selected = (m_state & CPicObj::kSelected) != 0;
    if (selectionChanged) {
        if (m_state & CPicObj::kFloater) {
            object->UpdateSelf(doc->GetStagePlayer());
        } else {
            // Each display object shows the selection given back, by the
            // object's own rule.
            for (const auto& [parent, display] : object->m_displayObjects)
                if (display)
                    object->PrepareSelectionFeedback(display);
        }
        doc->GetStagePlayerManager().SelectObject(object, selected);
    } else if (selected) {
        doc->GetStagePlayerManager().SelectObject(object, true);
    }
    if (floaterChanged)
        object->UpdateSelf(doc->GetStagePlayer());
}
