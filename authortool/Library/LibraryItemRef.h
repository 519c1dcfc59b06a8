// Small records that travel with library items: CLibraryItemRef describes an
// item by name and identifiers without holding it (clipboard copies, paste);
// CLibraryDragContainer is the payload of a drag of library items;
// CLibraryPrefs is the library-panel record of the binary document, written
// with its defaults and read only to keep the stream in step.
#pragma once

#include <cstdint>
#include <vector>

#include "Library/LibraryItem.h"

class CArchive;

class CLibraryItemRef
{
public:
    CLibraryItemRef() = default;
    explicit CLibraryItemRef(CLibraryItem& item);

    void SetDestinationPath(const CString& path) { m_destinationPath = path; }
    CString GetDestinationPath() const { return m_destinationPath; }

    // Version 2: version, name, date, copied flag, kind flag, identifier,
    // parent identifier.
    void Serialize(CArchive& ar);
    // The older form, without version and kind flag.
    void SerializeVersion6(CArchive& ar);

    CString m_name;
    CString m_className;
    TLibraryItemID m_id;
    TLibraryItemID m_parentId;
    CTime m_modified;
    CString m_destinationPath;
    int32_t m_copied = 0;
    int32_t m_kind = 1;  // 0 for symbols of the container types 4 and 5
};

class TVectorOfLibraryItemRefs : public std::vector<CLibraryItemRef*>
{
public:
    CLibraryItemRef* GetItemWithID(const TLibraryItemID& id) const;
    bool ContainsItemWithID(const TLibraryItemID& id) const { return GetItemWithID(id) != nullptr; }
    // The referenced item's path from the references to its folders; at
    // most 257 names.
    void GetPath(const CLibraryItemRef* ref, CString& out, int depth = 0) const;
    // Version (2), count, records. References read are appended and belong
    // to the caller.
    void Serialize(CArchive& ar);
};

class CLibraryDragContainer
{
public:
    CLibraryDragContainer(CSketchDoc* doc, TVectorOfLibraryItems& items, bool fromComponentsPanel,
        CString firstText, CString secondText);
    CLibraryDragContainer(CSketchDoc* doc, TVectorOfLibraryItems& items, TVectorOfLibraryItems& folders,
        bool fromComponentsPanel, CString firstText, CString secondText);

    bool GetSourceIsComponentPanel(CString* firstText, CString* secondText) const;
    CSketchDoc* GetDocument() const { return m_doc; }
    const TVectorOfLibraryItems& GetItems() const { return m_items; }
    const TVectorOfLibraryItems& GetFolders() const { return m_folders; }

private:
    CSketchDoc* m_doc;
    TVectorOfLibraryItems m_items;
    bool m_fromComponentsPanel;
    TVectorOfLibraryItems m_folders;
    CString m_firstText;
    CString m_secondText;
};

class CLibraryPrefs
{
public:
    void Serialize(CArchive& ar);

    int32_t m_version = 1;
    int32_t m_values[5] = {1, 1, 0, 1, 0};
};
