// The owners' add and remove operations with undo, and what their undo
// items do, for the files that instantiate them for an owner: the object
// tree for its stage objects and library items, the application for its
// document.
#pragma once

#include "History/Undo.h"
#include "ObjectStore/PersistentData.h"

template <class Owner>
void AddPersistentDataWithUndo(Owner* owner, CPersistentData*& set, CPersistentDataItem* item)
{
    if (!item)
        return;
    const CString name = item->GetName();
    if (set && set->GetDataItem(name))
        RemovePersistentDataWithUndo(owner, set, name);
    if (!set)
        set = new CPersistentData;
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
        CUndoTransaction::theUndo->AddItem(new CAddDataUndoItemT<Owner>(owner, name, nullptr));
    set->RemoveDataItem(name, true);
    set->AddDataItem(item);
}

template <class Owner>
void RemovePersistentDataWithUndo(Owner* owner, CPersistentData* set, const CString& name)
{
    if (!set || !set->GetDataItem(name))
        return;
    CPersistentDataItem* removed = set->RemoveDataItem(name, false);
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
        CUndoTransaction::theUndo->AddItem(new CRemoveDataUndoItemT<Owner>(owner, removed));
    else
        delete removed;
}

template <class Owner>
void CAddDataUndoItemT<Owner>::Apply()
{
    m_owner->RemovePersistentDataItem(m_name);
    if (m_previous) {
        m_owner->AddPersistentDataItem(m_previous);
        m_previous = nullptr;
    }
}

template <class Owner>
void CRemoveDataUndoItemT<Owner>::Apply()
{
    if (m_removed) {
        CPersistentDataItem* item = m_removed;
        m_removed = nullptr;
        m_owner->AddPersistentDataItem(item);
    }
}
