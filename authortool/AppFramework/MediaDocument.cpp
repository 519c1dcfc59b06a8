#include "AppFramework/MediaDocument.h"

#include <cstdlib>
#include <cstring>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "AppFramework/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Switches keep-media-loaded off for its lifetime.
class MediaUnloadScope
{
public:
    explicit MediaUnloadScope(CMediaDocumentState* state) : m_state(state), m_was(state->keepMediaLoaded)
    {
        m_state->keepMediaLoaded = false;
    }
    ~MediaUnloadScope() { m_state->keepMediaLoaded = m_was; }
    MediaUnloadScope(const MediaUnloadScope&) = delete;
    MediaUnloadScope& operator=(const MediaUnloadScope&) = delete;

private:
    CMediaDocumentState* m_state;
    bool m_was;
};

}  // namespace

CMediaDocumentState* GetMediaDocumentState(CSketchDoc* doc)
{
    return IsLiveSketchDoc(doc) ? &doc->MediaState() : nullptr;
}

void ForgetMediaDocument(CSketchDoc* doc)
{
    if (CMediaDocumentState* state = GetMediaDocumentState(doc))
        *state = CMediaDocumentState();
}

void CMediaStorage::ReadMedia(CSketchDoc* doc, CMediaElem* item)
{
    auto found = streams.find(item->streamName.Str());
    if (found == streams.end())
        AfxThrowFileException(CFileException::fileNotFound, -1, item->streamName);
    item->FreeContents();
    const std::string& bytes = found->second;
    if (auto* bits = dynamic_cast<CMediaBits*>(item); bits && bits->jpegDataLength == 0)
        bits->jpegDataLength = CMediaBits::JpegLengthOfContent(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                               bytes.size(), bytes.size(), true);
    CMemFile file(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetDocument(doc);
    item->SerializeContent(ar);
    item->contentModified = false;
}

void CMediaStorage::WriteMedia(CSketchDoc* doc, CMediaElem* item)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(doc);
        item->SerializeContent(ar);
        ar.Close();
    }
    streams[item->streamName.Str()] =
        std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
    item->contentStored = true;
    if (!doc || doc->IsOwnFolderSave())
        item->contentModified = false;
}

namespace MediaDocument {

void AddMedia(CSketchDoc* doc, CMediaElem* item, CMediaElem* after)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state || !item)
        return;
    if (!after) {
        after = state->firstMedia;
        while (after && after->nextMedia)
            after = after->nextMedia;
    }
    if (!after) {
        item->prevMedia = nullptr;
        item->nextMedia = nullptr;
        state->firstMedia = item;
        return;
    }
    item->prevMedia = after;
    item->nextMedia = after->nextMedia;
    if (after->nextMedia)
        after->nextMedia->prevMedia = item;
    after->nextMedia = item;
}

void UpdateMedia(CSketchDoc* doc)
{
    if (CMediaDocumentState* state = GetMediaDocumentState(doc))
        ++state->mediaUpdates;
}

CMediaElem* GetFirstMedia(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->firstMedia : nullptr;
}

uint16_t TakeMediaNumber(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return state ? state->nextMediaNumber++ : 1;
}

bool KeepMediaLoaded(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    return !state || state->keepMediaLoaded;
}

void ReadMedia(CSketchDoc* doc, CMediaElem* item, bool)
{
    if (CMediaDocumentState* state = GetMediaDocumentState(doc))
        state->storage->ReadMedia(doc, item);
}

void WriteMedia(CSketchDoc* doc, CMediaElem* item)
{
    if (CMediaDocumentState* state = GetMediaDocumentState(doc))
        state->storage->WriteMedia(doc, item);
}

void FlushMedia(CSketchDoc* doc)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    MediaUnloadScope scope(state);
    for (CMediaElem* item = state->firstMedia; item; item = item->nextMedia)
        if (item->useCount == 0)
            item->Flush(false);
}

void FlushAll(CSketchDoc* doc)
{
    if (!doc)
        return;
    doc->FlushPages();
    {
        CMediaDocumentState* state = GetMediaDocumentState(doc);
        MediaUnloadScope scope(state);
        doc->FlushSymbols();
    }
    doc->FlushMedia();
    FlushMedia(doc);
}

void DeleteXKSAssetsOnNextSave(CSketchDoc* doc, bool add, const CString& assetName, const CString& itemPath,
                               CLibraryItem* item)
{
    CMediaDocumentState* state = GetMediaDocumentState(doc);
    if (!state)
        return;
    doc->DeleteXKSAssetsOnNextSave(add, assetName.GetString(), itemPath.GetString(), item);
    auto& queue = state->assetsToDelete;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->assetName == assetName && it->itemPath == itemPath && it->item == item) {
            if (!add)
                queue.erase(it);
            return;
        }
    }
    if (add)
        queue.push_back({assetName, itemPath, item});
}

}  // namespace MediaDocument
