// The media a stage view opened in other applications for editing: each
// item watches its file; when the application comes back to the front, and
// at each of the list's own looks between, the list asks every changed
// item to take the file back, and an item that has finished or failed
// leaves the list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CLaunchAndEditItem
{
public:
    CLaunchAndEditItem() = default;
    CLaunchAndEditItem(const CLaunchAndEditItem&) = delete;
    CLaunchAndEditItem& operator=(const CLaunchAndEditItem&) = delete;
    // Deletes the response file the editor was given.
    virtual ~CLaunchAndEditItem();

    // The file being edited.
    virtual CString GetFilePath() = 0;
    // The file changed since the item last looked. The base answers for the
    // response file: whether its time changed since it was last taken.
    virtual bool FileModified();
    // Takes the changed file back; false when the item is done (finished or
    // failed) and leaves the list.
    virtual bool Update() = 0;
    virtual bool Equals(CLaunchAndEditItem* other) = 0;
    // The item watches this library item (its library-item part).
    virtual bool References(void* item) = 0;
    virtual bool IsLibraryItem() { return false; }
    // Open the file in the primary editor (or, without one, in an editor
    // the user chooses), in an editor the user chooses, or for the audio
    // editor; true when it opened (the caller then lists the item).
    virtual bool OpenWithPrimaryEditor();
    virtual bool OpenWithUserChosenEditor();
    virtual bool OpenWithKalloway();
    // Drops a temporary image file made for the editor.
    virtual void RemoveTempImageLink() {}

    // The web graphics editor reports its state in this file.
    void SetBexleyResponseFilePath(const CString& path) { m_responseFilePath = path; }
    const CString& GetBexleyResponseFilePath() const { return m_responseFilePath; }
    // What the response file's last complete line says (the table of
    // states below); 1 when it cannot be read.
    enum ResponseState : int {
        kResponseNone = 0,      // nothing to act on: the item stays
        kResponseUnreadable = 1,
        kResponseError = 2,     // "E": ends without a reload
        kResponseDone = 3,      // "D": reloads, then ends
        kResponseUpdated = 4,   // "U": reloads and stays
        kResponseCancelled = 5, // "C": ends without a reload
    };
    int ScanBexleyResponseFile() const;
    static int ScanBexleyResponseText(const std::string& utf8);
    // The whole file with a zero byte after it; null when it is missing or
    // empty. Throws when it cannot be opened.
    static std::shared_ptr<std::vector<char>> LoadBytesFromFile(const CString& file);

    // The times and sizes of the edited file and the response file: what a
    // look of the list saw of them.
    struct Stamp {
        int64_t fileTime = 0;
        int64_t fileSize = -1;
        int64_t responseTime = 0;
        int64_t responseSize = -1;
        bool operator==(const Stamp&) const = default;
    };
    Stamp CurrentStamp();

protected:
    // The response file's time in microseconds (0 when it cannot be read).
    static int64_t FileTimeOf(const CString& path);

    CString m_responseFilePath;
    int64_t m_responseFileTime = 0;

private:
    friend class CLaunchAndEditList;
    Stamp m_looked;
};

class CLaunchAndEditList
{
public:
    // Takes ownership; true.
    bool Add(CLaunchAndEditItem* item);
    // Each changed item updates; one whose update fails drops its temporary
    // image and leaves the list. True.
    bool UpdateChangedFiles();
    // The list's own look, between the application's returns: as
    // UpdateChangedFiles for the changed items whose files stayed as they
    // were since the previous look (their editor has finished writing them);
    // a file still changing waits for the next look. True.
    bool UpdateSettledFiles();
    // The first item watching the library item leaves the list. True.
    bool DeleteItemReferencing(void* item);
    void RemoveTempImageLink();
    size_t GetCount() const { return m_items.size(); }

private:
    // Updates the changed items that `ready` lets through.
    template <class Ready>
    void UpdateChanged(Ready ready);

    std::vector<std::unique_ptr<CLaunchAndEditItem>> m_items;
};
