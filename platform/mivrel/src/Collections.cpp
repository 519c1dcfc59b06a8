/*
 * Stores a collection as its count followed by its elements, and reads it back in the same order.
 * Objects go through WriteObject and ReadObject, so one held twice is stored once and returns as
 * the same pointer.
 */
#include "mivrel/Collections.h"

#include "mivrel/Archive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<size_t>(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;)
            ar.WriteObject(GetNext(pos));
    } else {
        // Elements already in the list stay, and those read follow them; the two arrays are
        // emptied first.
        size_t count = ar.ReadCount();
        // Each element is read before it is added: a damaged count ends at
        // the end of the data rather than in a large allocation.
        while (count-- > 0)
            AddTail(ar.ReadObject(RUNTIME_CLASS(CObject)));
    }
}

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<size_t>(GetSize()));
        for (CObject* object : m_data)
            ar.WriteObject(object);
    } else {
        size_t count = ar.ReadCount();
        // Cleared after the count is read, so a failure there leaves the old contents.
        RemoveAll();
        while (count-- > 0)
            Add(ar.ReadObject(RUNTIME_CLASS(CObject)));
    }
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<size_t>(GetSize()));
        for (const CString& s : m_data)
            ar << s;
    } else {
        size_t count = ar.ReadCount();
        RemoveAll();
        while (count-- > 0) {
            CString s;
            ar >> s;
            Add(s);
        }
    }
}
