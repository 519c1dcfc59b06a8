/*
 * Keeps the folders of a document's library: their names, their place in the tree, their binary
 * and XKS records and their directories in the document's file. Folders hold no child pointers;
 * look-ups and paths compare parent identifiers, so a new identifier has to reach the children
 * too. Renames and moves into or out of the trash pass the affected path to
 * DeleteXKSFolderOnNextSave, and WriteXKS compares the path last written with the present one to
 * add or move the directory. Delete takes a folder off the document's list before the base class
 * moves it to the trash.
 */
#include "Library/LibraryFolder.h"

#include "Library/LibraryController.h"
#include "Library/LibraryXKS.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/KsaVersion.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"
#include "XKS/XKSAttributeRecords.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr KsaSchemaVersion kLibraryFolderSchemas[] = {{3, 6}, {4, 7}};

CString FolderText(const char* key)
{
    return CString(LoadLocalizedText(key).c_str());
}

// A library path as a folder path of the document file: a valid relative
// file path that cannot leave the LIBRARY directory, with a trailing "/".
// `encoded` tells that the path was made valid already.
std::string FolderPathForFile(CString path, bool encoded = false)
{
    if (!encoded)
        MakeSafeXksLibraryPath(path);
    // The emptiness test has to come first, since an empty path would be indexed at -1; such a
    // path becomes "/".
    if (path.IsEmpty() || path[path.GetLength() - 1] != u'/')
        path += u"/";
    return path.ToUtf8();
}

}  // namespace

CLibraryFolder::CLibraryFolder() : m_name(FolderText("$$$/IDS_LIB_NEWFOLDERNAME=untitled folder @0"))
{
}

CLibraryFolder::CLibraryFolder(const CString& name) : m_name(name)
{
}

// The base class cannot be copied, so it starts fresh and only the values set here come over. The
// copy carries the same identifier, so items that name the original as parent name the copy as
// well. Selection, linkage and saved library path keep their defaults.
CLibraryFolder::CLibraryFolder(const CLibraryFolder& other) : m_name(other.m_name)
{
    m_parentId = other.m_parentId;
    m_id = other.m_id;
    m_expanded = other.m_expanded;
    SetDocument(other.m_model);
}

CLibraryFolder::~CLibraryFolder() = default;

void CLibraryFolder::GetKindForLibrary(CString& kind, bool untranslated)
{
    kind = untranslated ? CString(u"Folder") : FolderText("$$$/IDS_LIB_KIND_FOLDER=Folder");
}

void CLibraryFolder::GetUsageStringForLibrary(CString& usage) const
{
    usage = FolderText("$$$/private/IDS_LIB_NA=-");
}

// Renaming "a" to "b" inside "x" passes "x/a" with true and then "x/b" with false. GetLibraryPath
// works from the current name, so the old path has to be taken before m_name changes and the new
// one after. An equal name returns early and keeps the identifier.
void CLibraryFolder::SetLibraryItemName(const CString& name)
{
    if (name == m_name)
        return;
    if (m_doc) {
        if (CLibraryController* controller = GetLibraryController(m_model))
            controller->RenameInCache(this, name);
        // Symbols and media inside are written again at the next save by
        // their own classes once the document layer marks them.
        if (!m_name.IsEmpty()) {
            CString oldPath;
            GetLibraryPath(oldPath);
            DeleteXKSFolderOnNextSave(m_model, true, oldPath);
        }
    }
    m_name = name;
    if (m_doc) {
        CString newPath;
        GetLibraryPath(newPath);
        DeleteXKSFolderOnNextSave(m_model, false, newPath);
    }
    AssumeNewIdentity();
}

void CLibraryFolder::SetParentID(const TLibraryItemID& parent)
{
    // Read before the base call overwrites the parent. For the same reason the path of a folder
    // entering the trash is taken before that call, and the path of one leaving it afterwards,
    // when the parent names a real place again.
    const bool wasInTrash = m_parentId == kTrashFolderID;
    if (m_doc && !wasInTrash && parent == kTrashFolderID) {
        CString path;
        GetLibraryPath(path);
        DeleteXKSFolderOnNextSave(m_model, true, path);
    }
    CLibraryItem::SetParentID(parent);
    if (m_doc && wasInTrash && parent != kTrashFolderID) {
        CString path;
        GetLibraryPath(path);
        DeleteXKSFolderOnNextSave(m_model, false, path);
    }
}

void CLibraryFolder::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int schema = CKsaVersion::SchemaForStore(kLibraryFolderSchemas, ar);
        ar << int32_t(schema);
        CKsaVersion::SerializeCString(ar, schema, m_name, kLibraryFolderSchemas, m_UnicodeKSAVersion);
        CLibraryItem::Serialize(ar);
        return;
    }
    int32_t schema = 0;
    ar >> schema;
    if (schema < 0)
        AfxThrowArchiveException(3, nullptr);
    CKsaVersion::SerializeCString(ar, schema, m_name, kLibraryFolderSchemas, m_UnicodeKSAVersion);
    // Schema 2 holds one integer for both halves, so 57 becomes {57, 57}. A base record of schema
    // 1 or lower stops before its identifier, and then this value stays.
    if (schema == 2) {
        int32_t v = 0;
        ar >> v;
        m_id = TLibraryItemID(static_cast<unsigned>(v), static_cast<unsigned>(v));
    }
    CLibraryItem::Serialize(ar);
}

// The base class knows nothing of the folder list, so the entry is removed here;
// CLibraryUndoItem::Apply puts it back when the deletion is undone. Items inside the folder are
// not touched.
void CLibraryFolder::Delete()
{
    if (CLibraryDocumentState* state = GetLibraryDocumentState(m_model)) {
        auto& folders = state->folders;
        auto it = std::find(folders.begin(), folders.end(), this);
        if (it != folders.end())
            folders.erase(it);
    }
    CLibraryItem::Delete();
}

// CLibraryUndoItem does not hold the expanded state, so that gets an undo item of its own before
// SaveUndo(0) records the rest.
void CLibraryFolder::SaveUndo()
{
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
        CUndoTransaction::theUndo->AddItem(new CLibraryFolderUndoItem(this, IsExpanded()));
    SaveUndo(0);
}

void CLibraryFolderUndoItem::Apply()
{
    // The present state is recorded before it is replaced, so that this step can itself be undone;
    // after SetExpanded the value recorded would be the restored one.
    m_folder->SaveUndo();
    m_folder->SetExpanded(m_expanded);
}

bool CLibraryFolder::ReadXKS(const wadr::CXKSDOMItem& record, bool expanded)
{
    m_expanded = expanded ? 1 : 0;
    GetLibraryItemIdForXKSItem(record);
    // The saved path later names a directory to move: a path that could
    // leave the LIBRARY directory is not kept.
    const CString saved = record.m_path ? CString::FromUtf8(record.m_path) : CString();
    // An absent or refused path is stored empty, which WriteXKS takes to mean that no directory
    // was written yet, so it adds one.
    m_savedLibraryPath = IsSafeLibraryPath(saved) ? saved : CString();
    return true;
}

// Writes the folder record first, then brings the directory in line in one of three ways: add it,
// leave it when the path is unchanged, or move it. Without a file only the record is written and
// the saved path stays as it was.
bool CLibraryFolder::WriteXKS(libxks::IXKSHandler* handler, libxks::CXKSFile* file)
{
    CString path;
    GetLibraryPath(path);
    // record.m_path points into this string, so it must live until the handler has taken the
    // record.
    const std::string pathText = path.ToUtf8();
    wadr::CXKSDOMItem record;
    libxks::ItemTexts texts{record};
    record.m_path = pathText.c_str();
    record.m_flag4 = true;
    SetLibraryItemIdForXKSItem(record);
    libxks::CheckXKSResult(handler->startDOMFolderItem(record, IsExpanded() != 0));
    libxks::CheckXKSResult(handler->endDOMFolderItem());

    if (!file)
        return true;
    // A copy is needed, because m_savedLibraryPath is replaced before the old prefix is built from
    // it.
    const CString oldPath = m_savedLibraryPath;
    CString newPath;
    GetXksLibraryPath(newPath);
    CLibraryDocumentState* state = GetLibraryDocumentState(m_model);
    // The directory is added afresh unless the document's file is in step
    // and already holds the directory last written for this folder.
    bool mustAdd = !state || !state->xksFormInStep;
    if (!mustAdd && !oldPath.IsEmpty()) {
        bool found = false;
        libxks::CheckXKSResult(file->findFolderItem(FolderPathForFile(oldPath).c_str(), &found));
        mustAdd = !found;
    }
    if (mustAdd || oldPath.IsEmpty()) {
        libxks::CheckXKSResult(file->addFolder(FolderPathForFile(newPath, true).c_str()));
        m_savedLibraryPath = path;
        return true;
    }
    if (oldPath == newPath)
        return true;
    // Both paths are made valid relative file paths before the file sees
    // them, so neither can name a directory outside LIBRARY.
    const std::string from = FolderPathForFile(oldPath);
    const std::string to = FolderPathForFile(newPath, true);
    bool found = false;
    libxks::XKSError* error = file->findFolderItem(from.c_str(), &found);
    libxks::CheckXKSResult(error);
    if (found && !error)
        libxks::CheckXKSResult(file->moveFolder(from.c_str(), to.c_str()));
    m_savedLibraryPath = path;
    // The closing "/" limits the match to whole names. After a move from "a/b" to "a/c", a saved
    // "a/b/x" becomes "a/c/x", while "a/bc" does not match "a/b/". A subfolder updated this way
    // finds its saved path current when it is written and does not move its directory a second
    // time. The index is valid since an empty oldPath has already taken the add branch.
    CString oldPrefix = oldPath;
    if (oldPrefix[oldPrefix.GetLength() - 1] != u'/')
        oldPrefix += u"/";
    CString newPrefix = newPath;
    if (newPrefix[newPrefix.GetLength() - 1] != u'/')
        newPrefix += u"/";
    if (CLibraryController* controller = GetLibraryController(m_model)) {
        const TVectorOfLibraryItems items = controller->GetItems();
        for (CLibraryItem* item : items) {
            if (!item || item->GetParentID() == kTrashFolderID || item->IsLibraryDocumentPage())
                continue;
            const CString& saved = item->GetSavedXksLibraryPath();
            if (saved.Left(oldPrefix.GetLength()) == oldPrefix)
                item->SetSavedXksLibraryPath(newPrefix + saved.Mid(oldPrefix.GetLength()));
        }
    }
    return true;
}

bool TVectorOfLibraryFolders::Contains(const CLibraryFolder* folder) const
{
    return std::find(begin(), end(), folder) != end();
}

CLibraryFolder* TVectorOfLibraryFolders::FindFolderWithId(const TLibraryItemID& id) const
{
    // The root is no folder, so {0, 0} ends the search even if a folder in the list carries that
    // identifier.
    if (id == kNoParentID)
        return nullptr;
    for (CLibraryFolder* folder : *this) {
        if (folder->GetID() == id)
            return folder;
    }
    return nullptr;
}

// Finds direct children only and appends them without clearing `out`. `out` must be another
// vector, since growing the one being walked would invalidate the loop's iterators.
void TVectorOfLibraryFolders::FindFoldersWithParentId(
    TVectorOfLibraryFolders& out, const TLibraryItemID& parent) const
{
    for (CLibraryFolder* folder : *this) {
        if (folder->GetParentID() == parent)
            out.push_back(folder);
    }
}

CLibraryFolder* TVectorOfLibraryFolders::FindFolderWithName(const CString& name) const
{
    CLibraryFolder* found = nullptr;
    for (CLibraryFolder* folder : *this) {
        CString own;
        folder->GetNameForLibrary(own);
        if (TVectorOfLibraryItems::NamesMatch(own, name))
            found = folder;
    }
    return found;
}

// A folder that is not in this list has no parent here, whatever its parent identifier says;
// GetPath then yields just its own name.
CLibraryFolder* TVectorOfLibraryFolders::GetParent(const CLibraryFolder* folder) const
{
    if (!folder || !Contains(folder) || folder->GetParentID() == kNoParentID)
        return nullptr;
    return FindFolderWithId(folder->GetParentID());
}

void TVectorOfLibraryFolders::GetPath(const CLibraryFolder* folder, CString& out) const
{
    out.Empty();
    // Built leaf first; the climb visits each folder once, so a broken
    // chain that loops ends.
    std::vector<const CLibraryFolder*> seen;
    for (const CLibraryFolder* f = folder; f; f = GetParent(f)) {
        if (std::find(seen.begin(), seen.end(), f) != seen.end())
            break;
        seen.push_back(f);
        CString name;
        f->GetNameForLibrary(name);
        // For "c" in "b" in "a" the text grows from "c" to "b/c" to "a/b/c". The leaf is told by
        // the count, not by an empty `out`, so an empty leaf name still gets its "/".
        out = seen.size() == 1 ? name : name + u"/" + out;
    }
}

// Looks at folders only: a folder that holds nothing but symbols or media gives false.
bool TVectorOfLibraryFolders::HasChildren(const CLibraryFolder* folder) const
{
    if (!folder)
        return false;
    for (CLibraryFolder* other : *this) {
        if (other->GetParentID() == folder->GetID())
            return true;
    }
    return false;
}

void TVectorOfLibraryFolders::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        int32_t count = 0;
        // This test must stay the same as the one in the writing loop; if the two differ, the
        // stored count no longer fits the records and the reader stops too early or runs into the
        // data that follows.
        for (CLibraryFolder* folder : *this)
            count += folder->GetParentID() != kTrashFolderID;
        ar << int32_t(1) << count;
        for (CLibraryFolder* folder : *this) {
            if (folder->GetParentID() != kTrashFolderID)
                folder->Serialize(ar);
        }
        return;
    }
    int32_t version = 0;
    int32_t count = 0;
    ar >> version >> count;
    CDocumentModel* doc = DocumentModelOf(ar);
    // The count is not trusted: records are read until it is reached, each
    // of them at least a few bytes, so a damaged count ends at the data's end.
    for (int32_t i = 0; i < count; ++i) {
        auto* folder = new CLibraryFolder(CString());
        // Until push_back nothing else holds the new folder, so a failed read has to delete it
        // here. Folders read before it stay in the list for the caller.
        try {
            folder->Serialize(ar);
        } catch (...) {
            delete folder;
            throw;
        }
        folder->SetDocument(doc);
        push_back(folder);
    }
}
