// The document's own persistent data, added and removed with undo.
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PersistentDataUndo.h"

// Hands the document and m_persistentData to shared undo templates, instantiated here for
// CSketchDoc. Adding takes the pointer by reference, so the template can set it; removing takes it
// by value and finds the item by name.
template class CAddDataUndoItemT<CSketchDoc>;
template class CRemoveDataUndoItemT<CSketchDoc>;
template void AddPersistentDataWithUndo(CSketchDoc*, CPersistentData*&, CPersistentDataItem*);
template void RemovePersistentDataWithUndo(CSketchDoc*, CPersistentData*, const CString&);

void CSketchDoc::AddPersistentDataItem(CPersistentDataItem* item)
{
    AddPersistentDataWithUndo(this, m_persistentData, item);
}

void CSketchDoc::RemovePersistentDataItem(const CString& name)
{
    RemovePersistentDataWithUndo(this, m_persistentData, name);
}
