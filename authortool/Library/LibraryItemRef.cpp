/*
 * Turns library items into detached records of name, identifiers and time, and streams those
 * records and the small library-panel record through a CArchive. A list writes its version and
 * count, then lets each record write itself; on reading, the list's version picks the record
 * layout. Parent identifiers link the records, so a folder path can be rebuilt by looking up one
 * parent after another in the list. Reading has to take the fields in exactly the order writing
 * produced them, since nothing in the stream marks where a field begins.
 */
#include "Library/LibraryItemRef.h"

#include <algorithm>
#include <memory>

#include "Library/LibraryDocumentState.h"
#include "mivrel/Archive.h"

CLibraryItemRef::CLibraryItemRef(CLibraryItem& item)
    : m_id(item.GetID()), m_parentId(item.GetParentID()), m_modified(item.GetModDateForLibrary())
{
    item.GetNameForLibrary(m_name);
    const int symbolType = item.GetLibrarySymbolType();
    // The conditional binds last, so 0 needs both a document page and symbol type 4 or 5; a type 4
    // item that is no document page gets 1.
    m_kind = item.IsLibraryDocumentPage() && (symbolType == 4 || symbolType == 5) ? 0 : 1;
    if (item.IsCompiledClip() && GetASVersion(item.GetDocModel()) >= 3) {
        if (CLinkageProps* linkage = item.GetLinkageProps(); linkage && linkage->IsExportedForAS())
            m_className = linkage->GetClassname();
    }
}

void CLibraryItemRef::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_name << static_cast<uint32_t>(m_modified.GetTime()) << m_copied << m_kind;
        m_id.Serialize(ar);
        m_parentId.Serialize(ar);
        return;
    }
    int32_t version = 0;
    uint32_t seconds = 0;
    ar >> version >> m_name >> seconds >> m_copied;
    m_modified = CTime(static_cast<int64_t>(seconds));
    // A version 1 record carries no kind, so m_kind keeps what it held, which is 1 on a new
    // record.
    if (version > 1)
        ar >> m_kind;
    m_id.Serialize(ar);
    m_parentId.Serialize(ar);
}

// Nothing in this layout tells it from the newer one, so the caller must already know which it is
// reading.
void CLibraryItemRef::SerializeVersion6(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name << static_cast<uint32_t>(m_modified.GetTime()) << m_copied;
    } else {
        uint32_t seconds = 0;
        ar >> m_name >> seconds >> m_copied;
        m_modified = CTime(static_cast<int64_t>(seconds));
    }
    m_id.Serialize(ar);
    m_parentId.Serialize(ar);
}

CLibraryItemRef* TVectorOfLibraryItemRefs::GetItemWithID(const TLibraryItemID& id) const
{
    for (CLibraryItemRef* ref : *this) {
        if (ref->m_id == id)
            return ref;
    }
    return nullptr;
}

void TVectorOfLibraryItemRefs::GetPath(const CLibraryItemRef* ref, CString& out, int depth) const
{
    if (!ref)
        return;
    // Membership is tested by pointer, not by identifier: a reference from outside the list yields
    // only its own name.
    const bool listed = std::find(begin(), end(), ref) != end();
    const CLibraryItemRef* parent =
        listed && ref->m_parentId != kNoParentID ? GetItemWithID(ref->m_parentId) : nullptr;
    // The parent's path is written first, so "Button" in "UI" in "Root" gives "Root/UI/Button". A
    // record naming itself as parent ends the climb at once; the depth limit ends longer loops,
    // such as two folders naming each other.
    if (parent && parent->m_id != ref->m_id && depth < 256) {
        GetPath(parent, out, depth + 1);
        out += u"/";
    }
    out += ref->m_name;
}

void TVectorOfLibraryItemRefs::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << static_cast<int32_t>(size());
        for (CLibraryItemRef* ref : *this)
            ref->Serialize(ar);
        return;
    }
    int32_t version = 0;
    int32_t count = 0;
    ar >> version >> count;
    // The count is taken as written; a damaged one ends at the data's end
    // with the archive exception, each record taking bytes of its own.
    for (int32_t i = 0; i < count; ++i) {
        auto ref = std::make_unique<CLibraryItemRef>();
        if (version > 1)
            ref->Serialize(ar);
        else
            ref->SerializeVersion6(ar);
        push_back(ref.release());
    }
}

CLibraryDragContainer::CLibraryDragContainer(CSketchDoc* doc, TVectorOfLibraryItems& items,
    bool fromComponentsPanel, CString firstText, CString secondText)
    : m_doc(doc), m_items(items), m_fromComponentsPanel(fromComponentsPanel),
      m_firstText(std::move(firstText)), m_secondText(std::move(secondText))
{
}

CLibraryDragContainer::CLibraryDragContainer(CSketchDoc* doc, TVectorOfLibraryItems& items,
    TVectorOfLibraryItems& folders, bool fromComponentsPanel, CString firstText, CString secondText)
    : m_doc(doc), m_items(items), m_fromComponentsPanel(fromComponentsPanel), m_folders(folders),
      m_firstText(std::move(firstText)), m_secondText(std::move(secondText))
{
}

bool CLibraryDragContainer::GetSourceIsComponentPanel(CString* firstText, CString* secondText) const
{
    if (firstText)
        *firstText = m_firstText;
    if (secondText)
        *secondText = m_secondText;
    return m_fromComponentsPanel;
}

void CLibraryPrefs::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(3);
        for (int i = 0; i < 5; ++i)
            ar << int32_t(0);
        for (int32_t value : m_values)
            ar << value;
        return;
    }
    ar >> m_version;
    int32_t dropped = 0;
    for (int i = 0; i < 5; ++i)
        ar >> dropped;
    ar >> m_values[0] >> m_values[1];
    // Values a version lacks keep what they held: version 1 leaves the last three at 0, 1, 0 on a
    // new object.
    if (m_version >= 2)
        ar >> m_values[2] >> m_values[3];
    if (m_version >= 3)
        ar >> m_values[4];
}
