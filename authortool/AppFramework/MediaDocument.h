// The media part of a drawing document: the list of media items and the
// counter that numbers them, the keep-media-loaded switch, the media storage
// (ReadMedia and WriteMedia), the memory flushes and the assets queued for
// deletion at the next save. Each document holds one
// (CSketchDoc::MediaState); the functions below reach it from a document
// pointer and do nothing for a null document.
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
class CSketchDoc;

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
    virtual void ReadMedia(CSketchDoc* doc, CMediaElem* item);
    // Writes the item's content into its stream and marks it stored; the
    // modified mark is cleared when the write belongs to the document's own
    // save.
    virtual void WriteMedia(CSketchDoc* doc, CMediaElem* item);

    std::map<std::u16string, std::string> streams;
};

struct CMediaDocumentState
{
    CMediaElem* firstMedia = nullptr;  // head of the media list (not owned)
    uint16_t nextMediaNumber = 1;
    // On except while the document flushes symbols or media.
    bool keepMediaLoaded = true;
    // The XKS assets (binary file names and library paths) that go at the
    // next save, with the item that queued them.
    struct QueuedAsset
    {
        CString assetName;
        CString itemPath;
        CLibraryItem* item = nullptr;
    };
    std::vector<QueuedAsset> assetsToDelete;
    std::unique_ptr<CMediaStorage> storage = std::make_unique<CMediaStorage>();
    // Times UpdateMedia ran (the media list changed).
    int mediaUpdates = 0;
};

// Null (or a document no longer alive): null.
CMediaDocumentState* GetMediaDocumentState(CSketchDoc* doc);
// Puts the document's media state back to its initial values.
void ForgetMediaDocument(CSketchDoc* doc);

namespace MediaDocument {

// Appends the item to the list (after `after`, or at the end for null).
void AddMedia(CSketchDoc* doc, CMediaElem* item, CMediaElem* after);
void UpdateMedia(CSketchDoc* doc);
CMediaElem* GetFirstMedia(CSketchDoc* doc);
// The counter, post-incremented; 1 without a document.
uint16_t TakeMediaNumber(CSketchDoc* doc);
bool KeepMediaLoaded(CSketchDoc* doc);
void ReadMedia(CSketchDoc* doc, CMediaElem* item, bool);
void WriteMedia(CSketchDoc* doc, CMediaElem* item);
// Writes back and frees the content of every unused item; media stays
// unloaded while the flush runs.
void FlushMedia(CSketchDoc* doc);
// The memory sweep of a failed load: pages, symbols and media.
void FlushAll(CSketchDoc* doc);
void DeleteXKSAssetsOnNextSave(CSketchDoc* doc, bool add, const CString& assetName, const CString& itemPath,
                               CLibraryItem* item);

}  // namespace MediaDocument
