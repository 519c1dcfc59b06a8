// CLibraryItem: the common base of everything a document keeps in its
// library (symbol pages, media items, font items, compiled clips, folders),
// the item identifier TLibraryItemID and TVectorOfLibraryItems, the ordered
// list on which the sibling name rules and the path look-ups are built.
//
// Placement: an item's parent identifier names the folder that holds it;
// kNoParentID is the library root, kTrashFolderID the trash of deleted
// items. A library path is the names of the enclosing folders and the item
// joined by "/", with no leading or trailing "/". Paths and names come from
// documents: they are names only, never file paths; whatever builds a file
// name from them goes through MakeValidFilename and stays below the
// document's own folder.
#pragma once

#include <cstdint>
#include <vector>

#include "Library/LinkageProps.h"
#include "ObjectStore/ScriptLink.h"
#include "mivrel/String.h"
#include "mivrel/Time.h"

class CArchive;
class CKestoObject;
class CLibraryFolder;
class CPersistentData;
class CPersistentDataItem;
class CDocumentModel;
class CSketchDoc;
class CStringArray;
class CWnd;
namespace wadr {
class IXKSHandler;
}
namespace wadr {
class CXKSDOMItem;
}

// A library item identifier: the time (seconds since 1970 UTC, low 32 bits)
// when it was made and a process-wide counter.
class TLibraryItemID
{
public:
    TLibraryItemID() = default;
    TLibraryItemID(unsigned time, unsigned counter) : m_time(time), m_counter(counter) {}
    // Parses 16 hexadecimal digits, or 17 characters when allowDash is set
    // (the ninth, the separator, is not inspected). Other lengths, and texts
    // holding anything but hexadecimal digits, give {0, 0}.
    TLibraryItemID(const CString& text, bool allowDash);

    // {now, ++s_RandomElement}.
    void GenerateUniqueID();

    bool operator==(const TLibraryItemID& o) const
    {
        return m_time == o.m_time && m_counter == o.m_counter;
    }
    bool operator!=(const TLibraryItemID& o) const { return !(*this == o); }
    // Compares the wrapping 32-bit sums of the two parts.
    bool operator<(const TLibraryItemID& o) const;

    // "50539a3b-00000039" (with the dash) or "50539a3b00000039".
    CString ToString(bool withDash) const;

    // Identifier form: i32 version (1), u32 time, u32 counter. A version of 0
    // or less read ends the form and leaves the identifier as it was.
    void Serialize(CArchive& ar);

    uint64_t GetTimePart() const { return m_time; }
    uint32_t GetCounterPart() const { return m_counter; }

    static uint32_t s_RandomElement;

private:
    uint64_t m_time = 0;  // always holds a 32-bit value
    uint32_t m_counter = 0;
};

extern const TLibraryItemID kNoParentID;     // {0, 0}: the library root
extern const TLibraryItemID kTrashFolderID;  // {0, 1}: deleted items
extern const TLibraryItemID kNullItemID;     // {0, 0xFFFFFFFF}: no source item

class CLibraryItem
{
public:
    CLibraryItem();
    CLibraryItem(const CLibraryItem&) = delete;
    CLibraryItem& operator=(const CLibraryItem&) = delete;

    // Slots in this order; "required" ones every concrete item supplies.
    virtual bool GetSerializeWarning(int version, CStringArray& warnings);
    virtual ~CLibraryItem();
    virtual bool IsLibraryFolder() const { return false; }
    virtual bool IsLibraryDocumentPage() const { return false; }
    virtual bool IsLibraryFont() const { return false; }
    virtual bool IsLibraryMediaElem() const { return false; }
    virtual CTime GetModDateForLibrary() = 0;
    virtual void SetModDateForLibrary(const CTime& time) = 0;
    virtual void GetNameForLibrary(CString& name) const = 0;
    virtual void GetKindForLibrary(CString& kind, bool untranslated) = 0;
    virtual int GetBitmapIndexForLibrary() = 0;
    virtual int GetWantType() const = 0;
    virtual int GetUsageForLibrary() const = 0;
    virtual void GetUsageStringForLibrary(CString& usage) const = 0;
    virtual void SetLibraryItemName(const CString& name) = 0;
    virtual bool IsPlayable() = 0;
    virtual bool IsEditable() = 0;
    virtual bool IsEditableWithExternalEditor() { return false; }
    virtual bool IsEditableWithKalloway() { return false; }
    virtual bool IsUpdatable() = 0;
    virtual bool IsDuplicatable() = 0;
    virtual bool NeedsUpdating() = 0;
    virtual bool HasProperties() = 0;
    virtual bool IsPreviewable() = 0;
    virtual bool HasUserProperties() { return false; }
    virtual void DoEditUserProperties(CWnd* parent) {}
    virtual bool HasLinkage() { return true; }
    virtual bool AllowASExport() { return false; }
    virtual CLinkageProps* GetLinkageProps() { return &m_linkage; }
    virtual void SanitizeItemName(CString& name) {}
    virtual void DoPlay() {}
    virtual void DoStopPlay() {}
    virtual bool IsPlaying() { return false; }
    virtual bool CanBeParent() const { return false; }
    virtual signed char IsExpanded() const { return static_cast<signed char>(m_expanded); }
    virtual void SetExpanded(signed char expanded) { m_expanded = expanded; }
    // Moves the item between folders; entering the trash takes it out of
    // the library controller's list, leaving the trash puts it back.
    virtual void SetParentID(const TLibraryItemID& parent);
    // The common binary record (schema as i32, parent, identifier, expanded,
    // linkage, persistent data).
    virtual void Serialize(CArchive& ar);
    virtual bool AllowSerialize(CArchive& ar) { return true; }
    virtual bool operator<(const CLibraryItem& other) const { return false; }
    virtual void ReplaceInstances(CLibraryItem* other) = 0;
    // False without a document; else the folder names and the name, "/"-joined.
    virtual bool GetLibraryPath(CString& out) const;
    virtual void GetSourceFilePath(CString& path) const = 0;
    // Moves the item to the trash as one undoable edit.
    virtual void Delete();
    virtual void Destroy() = 0;
    virtual void PreLoadInstances() {}
    virtual void DeleteInstances(bool all) = 0;
    virtual void SaveUndo() = 0;
    // Records the library state (mode 0 change, 1 added, 2 deleted) into the
    // open transaction of the item's document.
    virtual void SaveUndo(int mode);
    // The library path made a valid relative file path below the LIBRARY
    // directory of a document folder (MakeSafeXksLibraryPath).
    virtual CString GetXksLibraryPath(CString& out);
    virtual void CanWriteModifiedItemToXKS(const unsigned short* path, std::vector<CString>* names) {}
    virtual void AssumeNewIdentity();

    const TLibraryItemID& GetID() const { return m_id; }
    void SetID(const TLibraryItemID& id) { m_id = id; }
    const TLibraryItemID& GetParentID() const { return m_parentId; }
    bool IsSelected() const { return m_selected; }
    void Select(bool selected) { m_selected = selected; }

    CSketchDoc* GetDocument() const { return m_doc; }
    // The document as the object tree reaches it (DocumentModel.h).
    CDocumentModel* GetDocModel() const { return m_model; }
    // Adoption by a document: sets the document of the item and its linkage.
    void SetDocument(CDocumentModel* doc);

    const CLinkageProps& Linkage() const { return m_linkage; }

    // The link to the item's script object; storing one destroys the one
    // before.
    JSLinkRecord* GetJSLibItemData() const { return m_jsLink.Get(); }
    void SetJSLibItemData(JSLinkRecord* data) { m_jsLink.Set(data); }

    const CString& GetSwcKey() const { return m_swcKey; }
    void SetSwcKey(const CString& key) { m_swcKey = key; }

    const CString& GetSavedXksLibraryPath() const { return m_savedLibraryPath; }
    void SetSavedXksLibraryPath(const CString& path) { m_savedLibraryPath = path; }
    // From UTF-8; a path that IsSafeLibraryPath refuses is not kept.
    void SetSavedXksLibraryPathAsHref(const char* href);
    // The XKS library path in UTF-8, kept in `storage`; returns its text.
    const char* GetXksLibraryPathHref(std::string& storage);

    // The persistent data store (named values of scripts); null until the
    // first item. Owned. Adding and removing record undo.
    CPersistentData* GetPersistentData() const { return m_persistentData; }
    void AddPersistentDataItem(CPersistentDataItem* item);
    void RemovePersistentDataItem(const CString& name);
    // Replaces the block (owned; the old one is deleted), without undo.
    void SetPersistentData(CPersistentData* data);
    // The record's persistent data: a flag byte, then the set when it has
    // items.
    void SerializePersistentData(CArchive& ar);
    void FreePersistentData();

    // Identity and linkage in the XKS item record.
    void GetLibraryItemIdForXKSItem(const wadr::CXKSDOMItem& record);
    void SetLibraryItemIdForXKSItem(wadr::CXKSDOMItem& record);
    void GetLinkageForXKSItem(const wadr::CXKSDOMItem& record);
    void SetLinkageForXKSItem(wadr::CXKSDOMItem& record);

    static bool CompareItems(const CLibraryItem* a, const CLibraryItem* b) { return *a < *b; }
    static CLibraryItem* GetLibraryItemForKestoObject(CKestoObject* object);

    // 7 May 1999, 00:00:00 local time (summer time as the system decides),
    // made at start: the library panel shows only modification dates after it.
    static const CTime s_EarliestValidModDate;

    // The symbol type of a symbol page (-1 for other items); set by pages.
    int GetLibrarySymbolType() const { return m_symbolType; }
    void SetLibrarySymbolType(int type) { m_symbolType = type; }
    // A document page that is a scene, not a symbol: never listed.
    bool IsScenePage() const { return m_isScene; }
    // Compiled clips are passed over by the linkage identifier check.
    bool IsCompiledClip() const { return m_isCompiledClip; }

    // Parent assignment with no list bookkeeping (undo and folder moves).
    void SetParentIDDirect(const TLibraryItemID& parent) { m_parentId = parent; }

protected:
    friend class CLibraryUndoItem;

    CString m_savedLibraryPath;
    TLibraryItemID m_parentId;
    TLibraryItemID m_id;
    int32_t m_expanded = 0;
    bool m_selected = false;
    CLinkageProps m_linkage;
    CDocumentModel* m_model = nullptr;
    CSketchDoc* m_doc = nullptr;  // m_model's application document
    CPersistentData* m_persistentData = nullptr;
    JSLinkSlot m_jsLink;
    CString m_swcKey;
    bool m_isCompiledClip = false;
    bool m_isScene = false;
    int m_symbolType = -1;
};

// The longest file name that MakeValidFilename accepts.
const int kMaxFileNameLength = 249;

// Makes a library path a relative file path below the LIBRARY directory:
// every "/"-separated name is made a valid file name ("&#N;" references for
// characters a file name cannot hold, dots of "." and ".." names encoded),
// also when the whole path is longer than one file name may be.
void MakeSafeXksLibraryPath(CString& path);

// True when a library path read from a document can stand for a relative
// path below the LIBRARY directory: not empty, no empty, "." or ".." name,
// no leading "/", no "\" and no control character.
bool IsSafeLibraryPath(const CString& path);

// An ordered list of library items (not owned), in insertion order.
class TVectorOfLibraryItems : public std::vector<CLibraryItem*>
{
public:
    TVectorOfLibraryItems() = default;
    explicit TVectorOfLibraryItems(CLibraryItem* item)
    {
        if (item)
            push_back(item);
    }

    bool Contains(const CLibraryItem* item) const;
    bool ContainsItemWithID(const TLibraryItemID& id) const;
    void FindItemsWithId(TVectorOfLibraryItems& out, const TLibraryItemID& id) const;
    CLibraryItem* GetItemWithID(const TLibraryItemID& id) const;
    CLibraryItem* PopItemWithId(const TLibraryItemID& id);
    CLibraryItem* PopItemWithParentId(const TLibraryItemID& parent);
    CLibraryItem* HasAParent(CLibraryItem* item) const;
    bool IsAParent(CLibraryItem* item, CLibraryItem* candidate) const;
    void GetAllDescendants(CLibraryItem* folder, TVectorOfLibraryItems& out) const;

    TVectorOfLibraryItems& operator|=(const TVectorOfLibraryItems& other);
    TVectorOfLibraryItems& operator-=(const TVectorOfLibraryItems& other);

    void GetPath(const CLibraryItem* item, CString& out, int depth = 0) const;
    CLibraryItem* GetItemWithPath(const CString& path) const;

    static bool NameIsUniqueAmongSiblings(CString& name, const TLibraryItemID& parent,
        const TVectorOfLibraryItems& items, bool showMessage, CLibraryItem* exclude);
    static bool NewNameIsOK(CString& name, const TLibraryItemID& parent,
        const TVectorOfLibraryItems& items, bool showMessage, CLibraryItem* exclude);
    // A name a library item may carry: it becomes a file name of document
    // folders and external editors, so no NUL or control character, not
    // "." or "..", at most 255 bytes in UTF-8.
    static bool IsUsableItemName(const CString& name);
    CLibraryItem* GetConflictingItem(CLibraryItem* item, const TLibraryItemID& parent) const;
    bool ResolveNameConflict(CLibraryItem* item) const;
    void GenerateNameForDupe(CLibraryItem* item, CString& out, bool noSpaces) const;
    static void StripCopyStringFromName(const CString& name, CString& out, bool noSpaces);
    int FindNextAvailID(const CString& pattern, const TLibraryItemID& parent) const;
    static bool LinkageIDIsOK(CString& value, const TVectorOfLibraryItems& items,
        bool showMessage, CLibraryItem* self, bool compareClassNames);
    // The identifier rule of every linkage edit: whether `identifier` may be
    // stored with a linkage of `linkageType` (CLinkageProps::kNoLinkage,
    // kExported, kImported). Without linkage anything goes; an import needs
    // an identifier; an export needs one that no other item of `items` (the
    // library; null when there is none to ask) has as its identifier, or with
    // `compareClassNames` as its class name. An empty or taken identifier
    // passes only where the identifier is not used (`identifierInUse` false).
    static bool LinkageIdentifierAccepted(int linkageType, CString& identifier, const TVectorOfLibraryItems* items,
        CLibraryItem* self, bool compareClassNames, bool identifierInUse);

    void EnsureItemIDsAreUnique();

    // Names equal with 'A'-'Z' folded to 'a'-'z' only.
    static bool NamesMatch(const CString& a, const CString& b);
};
