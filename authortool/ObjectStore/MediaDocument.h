// The media part of a drawing document: the list of media items and the
// counter that numbers them, the keep-media-loaded switch, the media storage
// (ReadMedia and WriteMedia), the memory flushes and the assets queued for
// deletion at the next save. Each document holds one
// (CDocumentModel::MediaState); the functions below reach it from a
// document pointer and do nothing for a null document. The content of the
// media items of a folder-format document is read and written by the
// folder-format side, which the application installs (SetXKSMediaHooks).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CArchive;
class CLibraryItem;
class CMediaElem;
class CDocumentModel;
namespace wadr {
class CXKSFile;
}

// Where a document keeps the content of its media items. The default keeps
// the media streams of a binary document in memory, one byte string per
// stream name; a document that stores them elsewhere installs its own.
class CMediaStorage
{
public:
    virtual ~CMediaStorage() = default;
    // Gives the item its stored content: frees the old content, reads the
    // stream named after the item (SerializeContent) and clears the item's
    // modified mark. Raises the class library's exceptions on failure (a
    // missing stream is a file exception).
    virtual void ReadMedia(CDocumentModel* doc, CMediaElem* item);
    // Writes the item's content into its stream and marks it stored; the
    // modified mark is cleared when the write belongs to the document's own
    // save.
    virtual void WriteMedia(CDocumentModel* doc, CMediaElem* item);

    std::map<std::u16string, std::string> streams;
};

struct CMediaDocumentState
{
    CMediaElem* firstMedia = nullptr;  // head of the media list (not owned)
    uint16_t nextMediaNumber = 1;
    // On except while the document flushes symbols or media.
    bool keepMediaLoaded = true;
    std::unique_ptr<CMediaStorage> storage = std::make_unique<CMediaStorage>();
    // Times UpdateMedia ran (the media list changed).
    int mediaUpdates = 0;

    // ----- XKS documents -------------------------------------------------
    // Opened from or made for the XKS form: media content lives in working
    // content files of the temporary folder instead of media streams.
    bool xksDocument = false;
    // The document version the document was opened from.
    int ksaVersionOpened = 130;
    // 0 none, 1 the document's own XKS file, 2 a clipboard document, 3 an
    // external-edit document.
    int xksDocumentType = 1;
    // A save is running; it writes a copy or an auto-recovery file; it
    // writes the unpacked folder form; the document changes between folder
    // and package form in it.
    bool saving = false;
    bool writingCopy = false;
    bool savingFolderForm = false;
    bool changingForm = false;
    // The XKS temporary folder, ending with "/"; made when first written
    // into and removed with the state.
    CString xksTempFolder;

    CMediaDocumentState() = default;
    CMediaDocumentState(const CMediaDocumentState&) = delete;
    CMediaDocumentState& operator=(CMediaDocumentState&&) = default;
    // Removes the temporary folder.
    ~CMediaDocumentState();
};

// Null (or a document no longer alive): null.
CMediaDocumentState* GetMediaDocumentState(CDocumentModel* doc);
// Puts the document's media state back to its initial values.
void ForgetMediaDocument(CDocumentModel* doc);

namespace MediaDocument {

// Appends the item to the list (after `after`, or at the end for null).
void AddMedia(CDocumentModel* doc, CMediaElem* item, CMediaElem* after);
void UpdateMedia(CDocumentModel* doc);
CMediaElem* GetFirstMedia(CDocumentModel* doc);
// The counter, post-incremented; 1 without a document.
uint16_t TakeMediaNumber(CDocumentModel* doc);
bool KeepMediaLoaded(CDocumentModel* doc);
void ReadMedia(CDocumentModel* doc, CMediaElem* item, bool);
void WriteMedia(CDocumentModel* doc, CMediaElem* item);
// Writes back and frees the content of every unused item; media stays
// unloaded while the flush runs.
void FlushMedia(CDocumentModel* doc);
// The memory sweep of a failed load: pages, symbols and media.
void FlushAll(CDocumentModel* doc);
void DeleteXKSAssetsOnNextSave(CDocumentModel* doc, bool add, const CString& assetName, const CString& itemPath,
                               CLibraryItem* item);

// ----- XKS documents ---------------------------------------------------------
bool IsXKSDocument(CDocumentModel* doc);
int GetKsaVersionOpened(CDocumentModel* doc);
int GetXKSDocumentType(CDocumentModel* doc);
// The document's XKS temporary folder (ending with "/"); empty without a
// document. The folder itself is made by whoever first writes into it.
CString GetXksTempFolder(CDocumentModel* doc);
// The document writes its own XKS file in a regular save (type 1, a save
// running, not a copy or an auto-recovery file).
bool IsWritingOwnXKSFile(CDocumentModel* doc);
// For a copy of the process that writes the document (its recovery copy
// written detached, utility::DetachedWork): the media items take working
// files of the copy's own, in the folder WorkingFolderOfCopy(getpid()),
// holding what the program's held. They are hard links (a copy where a link
// cannot be made): the program replaces a working file and never writes
// into one, so the copy keeps what the files held as it began, and nothing
// the copy writes reaches the program's files. False when the folder cannot
// be made.
bool TakeWorkingFilesOfItsOwn(CDocumentModel* doc);
// That folder of the copy that is process `pid`; whoever ends the copy
// removes it.
std::string WorkingFolderOfCopy(long pid);
// The document's path name ("" when it has none).
CString GetPathName(CDocumentModel* doc);
// The document's XKS file for media traffic: the reader's while a document
// is read, else the document opened from its path (unlocked while open);
// null when neither. Closed (and the lock taken again) by the scope's end.
class XKSDocumentFile
{
public:
    explicit XKSDocumentFile(CDocumentModel* doc);
    ~XKSDocumentFile();
    XKSDocumentFile(const XKSDocumentFile&) = delete;
    XKSDocumentFile& operator=(const XKSDocumentFile&) = delete;
    wadr::CXKSFile* get() const { return m_file; }

private:
    wadr::CXKSFile* m_file = nullptr;
    bool m_opened = false;
};

// What the folder-format side does for the functions above: read and write
// an item's content through its working content file, and open and close
// the document's XKS file (XKSDocumentFile). Without them the content of a
// folder-format document cannot be read (a not-supported exception) and no
// file is opened.
struct XKSMediaHooks
{
    void (*readContent)(CDocumentModel* doc, CMediaElem* item) = nullptr;
    void (*writeContent)(CDocumentModel* doc, CMediaElem* item) = nullptr;
    // Sets `opened` when the caller closes the file (closeFile).
    wadr::CXKSFile* (*openFile)(CDocumentModel* doc, bool& opened) = nullptr;
    void (*closeFile)(wadr::CXKSFile* file) = nullptr;
};
void SetXKSMediaHooks(const XKSMediaHooks& hooks);

}  // namespace MediaDocument

// Adds the named file of a sub-folder of an unpacked XKS document to the
// list when it exists and cannot be written; the kind (eXksSubFolderType)
// 1 is "bin", 2 "LIBRARY", 3 "META-INF". Names that would leave the
// sub-folder are not looked at.
// The sub-folders of a document folder.
enum eXksSubFolderType { kXksSubFolderBin = 1, kXksSubFolderLibrary = 2, kXksSubFolderMetaInf = 3 };
void check_for_read_only_file_in_exploded_XKS_package(const CString& folder, int kind, const CString& name,
                                                       std::vector<CString>* list);
