/*
 * Gives library items their identity, placement, binary record, path and undo. Placement is the
 * parent identifier alone, and SetParentID enters or removes an item in the library controller's
 * list when it crosses the border of the trash. Delete does not free an item: it records a
 * CLibraryUndoItem and moves the item to the trash, and that undo item later either restores it
 * or, when discarded, queues it for destruction. MakeSafeXksLibraryPath rewrites paths built from
 * names, while IsSafeLibraryPath refuses unsuitable ones read from a document.
 */
#include "Library/LibraryItem.h"

#include <ctime>

#include "Library/LibraryController.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryTransaction.h"
#include "Library/LibraryUndo.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/KsaVersion.h"
#include "Utility/HexDigit.h"
#include "Utility/PathUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

uint32_t TLibraryItemID::s_RandomElement = 0;

const TLibraryItemID kNoParentID(0, 0);
const TLibraryItemID kTrashFolderID(0, 1);
const TLibraryItemID kNullItemID(0, 0xFFFFFFFFu);

namespace {

// The binary record's schema table {schema, lowest document version}.
constexpr KsaSchemaVersion kLibraryItemSchemas[] = {{5, 6}, {6, 7}};

// Reads eight digits, most significant first, so "0000003a" gives 58. The caller must make sure
// that eight characters follow `first`, and must drop `value` on false, as it may hold the digits
// read so far.
bool ParseHex8(const CString& text, int first, uint32_t& value)
{
    value = 0;
    for (int i = first; i < first + 8; ++i) {
        int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

}  // namespace

TLibraryItemID::TLibraryItemID(const CString& text, bool allowDash)
{
    const int length = text.GetLength();
    if (length != 16 && !(allowDash && length == 17))
        return;
    uint32_t time = 0;
    // Counting the second half from the end covers both forms: it starts at 8 in 16 characters and
    // at 9 in 17, which passes over the separator. The parts go into locals first, so a text with
    // one good half still leaves {0, 0}, the same value as kNoParentID.
    uint32_t counter = 0;
    // Anything but hexadecimal digits makes the whole text void.
    if (!ParseHex8(text, 0, time) || !ParseHex8(text, length - 8, counter))
        return;
    m_time = time;
    m_counter = counter;
}

// The counter tells apart identifiers made within the same second. It rises before use, so the
// first one of a run gets 1.
void TLibraryItemID::GenerateUniqueID()
{
    m_time = static_cast<uint32_t>(std::time(nullptr));
    m_counter = ++s_RandomElement;
}

// This order is coarser than equality: {1, 5} and {2, 4} both sum to 6, so neither is less
// although they differ. A sorted container that relies on it alone would take them for one key.
// The sum also wraps, so {0xFFFFFFFF, 1} gives 0 and comes before {0, 1}.
bool TLibraryItemID::operator<(const TLibraryItemID& o) const
{
    const uint32_t mine = static_cast<uint32_t>(m_time) + m_counter;
    const uint32_t theirs = static_cast<uint32_t>(o.m_time) + o.m_counter;
    return mine < theirs;
}

CString TLibraryItemID::ToString(bool withDash) const
{
    CString text;
    // The cast is required: m_time is 64 bits wide, while %08x takes a 32-bit argument.
    if (withDash)
        text.Format(u"%08x-%08x", static_cast<uint32_t>(m_time), m_counter);
    else
        text.Format(u"%08x%08x", static_cast<uint32_t>(m_time), m_counter);
    return text;
}

void TLibraryItemID::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << static_cast<uint32_t>(m_time) << m_counter;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version <= 0)
        return;
    uint32_t time = 0;
    uint32_t counter = 0;
    ar >> time >> counter;
    m_time = time;
    m_counter = counter;
}

// A new item has its own identifier at once, while its parent stays {0, 0}, the library root,
// until it is placed or read.
CLibraryItem::CLibraryItem()
{
    m_id.GenerateUniqueID();
}

bool CLibraryItem::GetSerializeWarning(int version, CStringArray& warnings)
{
    return false;
}

CLibraryItem::~CLibraryItem()
{
    // The script object goes dead before the item's data goes.
    SetJSLibItemData(nullptr);
    FreePersistentData();
    m_id = TLibraryItemID();
    m_parentId = TLibraryItemID();
}

const CTime CLibraryItem::s_EarliestValidModDate(1999, 5, 7, 0, 0, 0);

// m_doc is derived from the model and serves as the test for belonging to a document, so the two
// are set together. Null detaches the item, after which SetParentID changes the field and nothing
// else.
void CLibraryItem::SetDocument(CDocumentModel* doc)
{
    m_model = doc;
    m_doc = doc ? doc->GetSketchDoc() : nullptr;
    m_linkage.SetDocument(doc);
}

void CLibraryItem::SetParentID(const TLibraryItemID& parent)
{
    const bool wasInTrash = m_parentId == kTrashFolderID;
    // The new parent is stored before the controller is called, so Add and Remove meet the item in
    // its new place. Moves between two ordinary folders leave the controller's list alone.
    m_parentId = parent;
    if (!m_doc)
        return;
    CLibraryController* controller = GetLibraryController(m_model);
    if (!controller)
        return;
    const bool inTrash = parent == kTrashFolderID;
    if (wasInTrash && !inTrash)
        controller->Add(this);
    else if (!wasInTrash && inTrash)
        controller->Remove(this);
}

// The reader follows the growth of the record: schema 1 has the parent only, 2 adds the
// identifier, 3 the expanded state, 4 two-part identifiers, 5 the linkage and 6 the persistent
// data. The writer must keep the same order of fields.
void CLibraryItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int schema = CKsaVersion::SchemaForStore(kLibraryItemSchemas, ar);
        ar << int32_t(schema);
        m_parentId.Serialize(ar);
        m_id.Serialize(ar);
        ar << m_expanded;
        m_linkage.Serialize(ar);
        if (schema >= 6)
            SerializePersistentData(ar);
        return;
    }
    int32_t schema = 0;
    ar >> schema;
    if (schema < 4) {
        int32_t v = 0;
        ar >> v;
        // The single integer fills both halves: 0 becomes {0, 0}, the root, but 1 becomes {1, 1},
        // which is not the trash folder {0, 1}.
        m_parentId = TLibraryItemID(static_cast<unsigned>(v), static_cast<unsigned>(v));
    } else {
        m_parentId.Serialize(ar);
    }
    if (schema < 2)
        return;
    if (schema < 4) {
        int32_t v = 0;
        ar >> v;
        m_id = TLibraryItemID(static_cast<unsigned>(v), static_cast<unsigned>(v));
    } else {
        m_id.Serialize(ar);
    }
    if (schema >= 3)
        ar >> m_expanded;
    if (schema >= 5)
        m_linkage.Serialize(ar);
    // A record newer than the table is read up to the linkage and then rejected, so persistent
    // data of an unknown layout is never parsed. The item is partly filled by then, and the caller
    // has to discard it.
    const int newest = CKsaVersion::NewestSchema(kLibraryItemSchemas);
    if (schema >= 6 && schema <= newest)
        SerializePersistentData(ar);
    if (schema > newest)
        AfxThrowArchiveException(3, nullptr);
}

bool CLibraryItem::GetLibraryPath(CString& out) const
{
    if (!m_doc)
        return false;
    out.Empty();
    if (CLibraryController* controller = GetLibraryController(m_model))
        controller->GetItems().GetPath(this, out, 0);
    else
        GetNameForLibrary(out);
    return true;
}

// The result of GetLibraryPath is not tested: without a document `out` keeps the text passed in,
// so callers should pass an empty string.
CString CLibraryItem::GetXksLibraryPath(CString& out)
{
    GetLibraryPath(out);
    MakeSafeXksLibraryPath(out);
    return out;
}

bool IsSafeLibraryPath(const CString& path)
{
    if (path.IsEmpty())
        return false;
    int start = 0;
    for (;;) {
        const int slash = path.Find(u'/', start);
        const CString part = slash < 0 ? path.Mid(start) : path.Mid(start, slash - start);
        // Empty parts also catch slashes at either end: for "a/" the second round starts at 2,
        // finds no further slash and gets an empty name. "a//b" and "a/../b" fail here too, while
        // "..a" passes.
        if (part.IsEmpty() || part == u"." || part == u"..")
            return false;
        for (int i = 0; i < part.GetLength(); ++i) {
            if (part[i] < 0x20 || part[i] == u'\\' || part[i] == 0x7F)
                return false;
        }
        if (slash < 0)
            return true;
        start = slash + 1;
    }
}

void MakeSafeXksLibraryPath(CString& path)
{
    if (path.IsEmpty() || SketchUtilities::MakeValidFilename(path, true))
        return;
    // The whole path is too long to be made valid at once: each name is made
    // valid on its own (cut to the longest name that can be), so that no
    // name of the result can climb out of the LIBRARY directory.
    CString result;
    int start = 0;
    for (;;) {
        const int slash = path.Find(u'/', start);
        CString part = slash < 0 ? path.Mid(start) : path.Mid(start, slash - start);
        if (part.GetLength() > kMaxFileNameLength)
            part = part.Left(kMaxFileNameLength);
        // An empty name would leave two slashes side by side or one at an end; on this route
        // "a//b" becomes "a/_/b".
        if (part.IsEmpty())
            part = u"_";
        SketchUtilities::MakeValidFilename(part, true);
        result += part;
        if (slash < 0)
            break;
        result += u"/";
        start = slash + 1;
    }
    path = result;
}

// The pointer refers to the buffer of `storage`, so it holds only as long as that string lives
// unchanged.
const char* CLibraryItem::GetXksLibraryPathHref(std::string& storage)
{
    CString path;
    GetXksLibraryPath(path);
    storage = path.ToUtf8();
    return storage.c_str();
}

void CLibraryItem::SetSavedXksLibraryPathAsHref(const char* href)
{
    // The saved path comes from a document and later names files to move
    // or delete: a path that could leave the LIBRARY directory is not kept.
    const CString path = href ? CString::FromUtf8(href) : CString();
    m_savedLibraryPath = IsSafeLibraryPath(path) ? path : CString();
}

void CLibraryItem::Delete()
{
    CLibraryTransaction transaction(m_model);
    try {
        // The undo item copies the parent identifier when it is made, so it must come before the
        // move; recorded afterwards, it would restore the item into the trash. A CException aborts
        // the transaction and goes no further, so the caller does not learn of it.
        SaveUndo(CLibraryUndoItem::kDeleted);
        SetParentID(kTrashFolderID);
    } catch (const CException&) {
        transaction.Abort();
    }
}

// Nothing is recorded without an open transaction, while undo is disabled, when the transaction's
// document is not in document-level undo mode, or when the item belongs to another document. An
// item that has no document passes the last test.
void CLibraryItem::SaveUndo(int mode)
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (!open || CUndoTransaction::m_undoDisabled)
        return;
    if (open->GetDocModel() && !open->GetDocModel()->UndoModeIsDocLevel())
        return;
    if (m_doc && open->GetDocument() && m_doc != open->GetDocument())
        return;
    open->AddItem(new CLibraryUndoItem(this, mode));
}

void CLibraryItem::AssumeNewIdentity()
{
    if (!CanBeParent()) {
        m_id.GenerateUniqueID();
        return;
    }
    if (!m_doc)
        return;
    // Children are found by the old identifier, so m_id changes only after they have all been
    // moved to the fresh one. The loop runs over a copy because SetParentID can change the
    // controller's list.
    TLibraryItemID fresh;
    fresh.GenerateUniqueID();
    if (CLibraryController* controller = GetLibraryController(m_model)) {
        const TVectorOfLibraryItems items = controller->GetItems();
        for (CLibraryItem* item : items) {
            if (item->GetParentID() == m_id)
                item->SetParentID(fresh);
        }
    }
    m_id = fresh;
}

CLibraryItem* CLibraryItem::GetLibraryItemForKestoObject(CKestoObject* object)
{
    if (!object)
        return nullptr;
    if (object->IsDocumentPage() || object->IsMediaElem() || object->IsFontElem())
        return dynamic_cast<CLibraryItem*>(object);
    return nullptr;
}

CLibraryUndoItem::CLibraryUndoItem(CLibraryItem* item, int mode)
    : m_mode(mode), m_item(item), m_parentId(item->m_parentId), m_id(item->m_id)
{
    const CLinkageProps& linkage = item->m_linkage;
    m_linkageType = linkage.GetLinkageType();
    // As stored: the identifier and class name stand in for each other
    // when read, and restoring what was read would store both.
    m_identifier = linkage.StoredIdentifier();
    m_className = linkage.StoredClassname();
    m_baseClassName = linkage.GetBaseClassname();
    m_url = linkage.GetURL();
    const CLibraryItemSourceInfo* source = linkage.GetSourceInfo();
    m_autoUpdate = source->GetAutoUpdate();
    m_sourceLibraryPath = source->GetLibraryPath();
    m_sourceFilePath = source->GetFilePath();
    m_exportFlags = linkage.GetExportType();
    m_selected = item->m_selected;
    m_importType = linkage.GetImportType();
    m_swcKey = item->m_swcKey;
    // Undoing an addition only deletes the item, so no name is needed for it.
    if (mode != kAdded)
        item->GetNameForLibrary(m_name);
}

// Once the record of a deletion goes while its item is still in the trash, this record can no
// longer bring the item back, so the item is queued, and at most once. The item must outlive the
// record, which reads it here.
CLibraryUndoItem::~CLibraryUndoItem()
{
    if (m_mode != kDeleted || !m_item->GetDocument() || m_item->GetParentID() != kTrashFolderID)
        return;
    if (CLibraryDocumentState* state = GetLibraryDocumentState(m_item->GetDocModel())) {
        if (!state->awaitingDestruction.Contains(m_item))
            state->awaitingDestruction.push_back(m_item);
    }
}

void CLibraryUndoItem::Apply()
{
    if (m_mode == kAdded) {
        m_item->Delete();
        m_mode = kChanged;
        return;
    }
    if (m_mode == kDeleted && m_item->CanBeParent()) {
        if (CLibraryDocumentState* state = GetLibraryDocumentState(m_item->GetDocModel())) {
            if (!state->folders.Contains(m_item))
                state->folders.push_back(m_item);
        }
    }
    // Recorded before anything is restored, and with the opposite meaning: undoing a deletion
    // counts as an addition, so applying that new record calls Delete again.
    m_item->SaveUndo(m_mode == kDeleted ? kAdded : kChanged);
    // Leaving the trash this way also puts the item back into the controller's list.
    m_item->SetParentID(m_parentId);
    m_item->m_id = m_id;
    m_item->SetLibraryItemName(m_name);
    CLinkageProps& linkage = m_item->m_linkage;
    linkage.SetLinkageType(m_linkageType);
    linkage.SetIdentifier(m_identifier);
    linkage.SetClassname(m_className);
    linkage.SetBaseClassname(m_baseClassName);
    linkage.SetURL(m_url, true);
    CLibraryItemSourceInfo* source = linkage.GetSourceInfo();
    source->SetAutoUpdate(m_autoUpdate);
    source->SetLibraryPath(m_sourceLibraryPath);
    source->SetFilePath(m_sourceFilePath);
    linkage.SetExportType(m_exportFlags);
    linkage.SetImportType(m_importType);
    m_item->m_selected = m_selected;
    // The item is live again, and with this mode the destructor will not queue it for destruction.
    m_mode = kChanged;
}
