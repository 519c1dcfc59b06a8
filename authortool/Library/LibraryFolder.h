// CLibraryFolder: the folder item of the library tree; its children are the
// items whose parent identifier is the folder's identifier.
// TVectorOfLibraryFolders: the document's list of folders (not owning).
#pragma once

#include <vector>

#include "Library/LibraryItem.h"
#include "History/Undo.h"

namespace libxks {
class IXKSHandler;
class CXKSFile;
}
namespace wadr {
class CXKSDOMItem;
}

class CLibraryFolder : public CLibraryItem
{
public:
    // Named "untitled folder @0" until the controller names it.
    CLibraryFolder();
    explicit CLibraryFolder(const CString& name);
    // Copies name, parent, identifier, expanded state and document.
    CLibraryFolder(const CLibraryFolder& other);
    ~CLibraryFolder() override;

    bool IsLibraryFolder() const override { return true; }
    CTime GetModDateForLibrary() override { return CTime::GetCurrentTime(); }
    void SetModDateForLibrary(const CTime& time) override {}
    void GetNameForLibrary(CString& name) const override { name = m_name; }
    void GetKindForLibrary(CString& kind, bool untranslated) override;
    int GetBitmapIndexForLibrary() override { return IsExpanded() ? 8 : 7; }
    int GetWantType() const override { return 1; }
    int GetUsageForLibrary() const override { return 2147483647; }
    void GetUsageStringForLibrary(CString& usage) const override;
    // Renames the folder; it then takes a new identity and its children
    // follow it.
    void SetLibraryItemName(const CString& name) override;
    bool IsPlayable() override { return false; }
    bool IsEditable() override { return false; }
    bool IsUpdatable() override { return false; }
    bool IsDuplicatable() override { return false; }
    bool NeedsUpdating() override { return false; }
    bool HasProperties() override { return false; }
    bool IsPreviewable() override { return false; }
    bool HasLinkage() override { return false; }
    bool CanBeParent() const override { return true; }
    void SetParentID(const TLibraryItemID& parent) override;
    // The folder record (schema, name), then the base record.
    void Serialize(CArchive& ar) override;
    void ReplaceInstances(CLibraryItem* other) override {}
    void GetSourceFilePath(CString& path) const override {}
    // Leaves the document's folder list, then moves to the trash.
    void Delete() override;
    void Destroy() override { delete this; }
    void DeleteInstances(bool all) override {}
    void SaveUndo() override;
    using CLibraryItem::SaveUndo;
    virtual bool ReadXKS(const wadr::CXKSDOMItem& record, bool expanded);
    // Writes the folder item and keeps the document's LIBRARY directory in
    // step with renames and moves.
    virtual bool WriteXKS(libxks::IXKSHandler* handler, libxks::CXKSFile* file);

    void SetSketchDoc(CDocumentModel* doc) { SetDocument(doc); }

    static const int kNewestSchema = 4;
    static const int m_UnicodeKSAVersion = 4;

private:
    CString m_name;
};

class CLibraryFolderUndoItem : public CUndoItem
{
public:
    CLibraryFolderUndoItem(CLibraryFolder* folder, signed char expanded)
        : m_folder(folder), m_expanded(expanded)
    {
    }
    void Apply() override;

private:
    CLibraryFolder* m_folder;
    signed char m_expanded;
};

class TVectorOfLibraryFolders : public std::vector<CLibraryFolder*>
{
public:
    bool Contains(const CLibraryFolder* folder) const;
    CLibraryFolder* FindFolderWithId(const TLibraryItemID& id) const;
    void FindFoldersWithParentId(TVectorOfLibraryFolders& out, const TLibraryItemID& parent) const;
    // The last folder whose name matches with 'A'-'Z' folded.
    CLibraryFolder* FindFolderWithName(const CString& name) const;
    CLibraryFolder* GetParent(const CLibraryFolder* folder) const;
    void GetPath(const CLibraryFolder* folder, CString& out) const;
    bool HasChildren(const CLibraryFolder* folder) const;
    // Version (1), count, then each folder outside the trash. Folders read
    // are appended, owned by the caller, with the archive's document.
    void Serialize(CArchive& ar);
};
