// The media a stage view opened in other applications for editing: each
// item watches its file; when the application comes back to the front the
// list asks every changed item to take the file back, and an item that has
// finished or failed leaves the list.
#pragma once

#include <memory>
#include <vector>

#include "mivrel/String.h"

class CLaunchAndEditItem
{
public:
    CLaunchAndEditItem() = default;
    CLaunchAndEditItem(const CLaunchAndEditItem&) = delete;
    CLaunchAndEditItem& operator=(const CLaunchAndEditItem&) = delete;
    virtual ~CLaunchAndEditItem() = default;

    // The file being edited.
    virtual CString GetFilePath() = 0;
    // The file changed since the item last looked.
    virtual bool FileModified() = 0;
    // Takes the changed file back; false when the item is done (finished or
    // failed) and leaves the list.
    virtual bool Update() = 0;
    virtual bool Equals(CLaunchAndEditItem* other) = 0;
    // The item watches this library item (its library-item part).
    virtual bool References(void* item) = 0;
    virtual bool IsLibraryItem() { return false; }
    // Drops a temporary image file made for the editor.
    virtual void RemoveTempImageLink() {}
};

class CLaunchAndEditList
{
public:
    // Takes ownership; true.
    bool Add(CLaunchAndEditItem* item);
    // Each changed item updates; one whose update fails drops its temporary
    // image and leaves the list. True.
    bool UpdateChangedFiles();
    // The first item watching the library item leaves the list. True.
    bool DeleteItemReferencing(void* item);
    void RemoveTempImageLink();
    size_t GetCount() const { return m_items.size(); }

private:
    std::vector<std::unique_ptr<CLaunchAndEditItem>> m_items;
};
