// The undo record of an item's library state: its placement, identifier,
// name, linkage, source record and selection, with the mode telling whether
// the item had been changed (0), added (1) or deleted (2).
#pragma once

#include "Library/LibraryItem.h"
#include "History/Undo.h"

class CLibraryUndoItem : public CUndoItem
{
public:
    enum { kChanged = 0, kAdded = 1, kDeleted = 2 };

    CLibraryUndoItem(CLibraryItem* item, int mode);
    // A deletion record dropped from the history while its item still sits
    // in the trash hands the item to the document for destruction.
    ~CLibraryUndoItem() override;
    void Apply() override;

    int GetMode() const { return m_mode; }
    CLibraryItem* GetItem() const { return m_item; }

private:
    int m_mode;
    CLibraryItem* m_item;
    TLibraryItemID m_parentId;
    TLibraryItemID m_id;
    int m_linkageType;
    CString m_identifier;
    CString m_className;
    CString m_baseClassName;
    CString m_url;
    signed char m_autoUpdate;
    CString m_sourceLibraryPath;
    CString m_sourceFilePath;
    unsigned char m_exportFlags;
    bool m_selected;
    unsigned char m_importType;
    CString m_swcKey;
    CString m_name;
};
