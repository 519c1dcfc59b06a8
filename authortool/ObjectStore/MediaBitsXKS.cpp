// The bitmap item's element in the document folder and its media files.
#include <string>

#include "Library/LibraryItem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ClipContext.h"
#include "History/Undo.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Exceptions.h"

namespace {

// Whether the item's content is JPEG data: known from the content in
// memory, else from the element the item was read from.
bool HoldsJpeg(const CMediaBits& item)
{
    if (item.Loaded() || !item.xksElementRead)
        return item.jpegDataLength > 0;
    return (item.xksHasJpeg & 1) != 0;
}

// Holds the item's content while its element is written when neither the
// content nor the element it was read from tells its frame and kind (a
// document opened from the binary format).
class ContentForElement
{
public:
    explicit ContentForElement(CMediaBits& item)
        : m_item(item.Loaded() || item.xksElementRead || item.loading ? nullptr : &item)
    {
        if (!m_item)
            return;
        try {
            m_item->AddRef();
        } catch (const CException&) {
            // Content that cannot be read has no frame to write.
            m_item = nullptr;
        }
    }
    ~ContentForElement()
    {
        if (m_item)
            m_item->Release();
    }
    ContentForElement(const ContentForElement&) = delete;
    ContentForElement& operator=(const ContentForElement&) = delete;

private:
    CMediaBits* m_item;
};

}  // namespace

void CMediaBits::GetXKSBounds(int32_t bounds[4]) const
{
    // The pixels' frame is known once the content was made or read (pixel
    // memory freed afterwards keeps it); the bounds the element was read
    // with stand for it until then.
    if (bitmap.width > 0 && bitmap.height > 0 && bitmap.frame.xmax > bitmap.frame.xmin &&
        bitmap.frame.ymax > bitmap.frame.ymin) {
        bounds[0] = bitmap.frame.xmin;
        bounds[1] = bitmap.frame.ymin;
        bounds[2] = bitmap.frame.xmax;
        bounds[3] = bitmap.frame.ymax;
    } else if (xksFrame[0] != kNoBound) {
        bounds[0] = xksFrame[0];
        bounds[1] = xksFrame[2];
        bounds[2] = xksFrame[1];
        bounds[3] = xksFrame[3];
    } else {
        bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0;
    }
}

bool CMediaBits::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    ContentForElement content(*this);
    std::string dataHref;
    GetCachedXksMediaFilenameHref(dataHref);
    std::string libraryStorage;
    const char* libraryHref = GetXksLibraryPathHref(libraryStorage);
    const bool compressSource = !HoldsJpeg(*this);

    bool ok = true;
    try {
        ok = WriteCachedXksMediaFileToXKS(file, dataHref.c_str());
        CopyCachedXksSourceFileToXKS(file, libraryHref, compressSource);
    } catch (const CMemoryException&) {
        ok = false;
    }

    if (!CClipContext::s_LibraryDragContainer &&
        (s_bForceExport || (exportSourceOnSave && !CUndoTransaction::theUndo))) {
        if (!s_bForceExport)
            exportSourceOnSave = false;
        AddRef();
        ok = SerializeBinaryAssetToXKS(file, CString::FromUtf8(libraryHref).Str().c_str());
        Release();
    }
    if (!ok)
        return false;

    try {
        CString path;
        if (!GetLibraryPath(path))
            throw 1;
        CXKSMediaRecord record;
        record.path = path.ToUtf8();
        record.record.m_path = record.path.c_str();
        SetLinkageForXKSMediaItem(record);
        int32_t bounds[4] = {0, 0, 0, 0};  // left, top, right, bottom
        GetXKSBounds(bounds);
        const bool jpeg = HoldsJpeg(*this);
        CPicObj::CheckXKSResult(handler->startDOMBitmapItem(
            record.record, allowSmoothing, useDeblocking, quality, compressionKind == kPhotoImported,
            wadr::CXKCompressionType(compressionKind == kLossless ? 1 : 0), wadr::CXKCompressionType(jpeg ? 0 : 1),
            libraryHref, dataHref.c_str(), bounds[0], bounds[1], bounds[2], bounds[3], jpeg));
        if (CPersistentData* data = CLibraryItem::GetPersistentData(); data && !data->WriteXKS(handler))
            throw 1;
        CPicObj::CheckXKSResult(handler->endDOMBitmapItem());
    } catch (...) {
        return false;
    }
    return true;
}

bool CMediaBits::ReadXKS(const wadr::CXKSDOMMediaItem& record, const char* libraryHref, bool smoothing,
                         bool deblocking, int readQuality, bool useImportedJPEGData, int compressionType,
                         int /*importedCompressionType*/, int left, int top, int right, int bottom, bool hasJpeg)
{
    GetLinkageForXKSMediaItem(record);
    allowSmoothing = smoothing;
    useDeblocking = deblocking;
    quality = readQuality;
    compressionKind = compressionType != 0 ? kLossless : useImportedJPEGData ? kPhotoImported : kPhotoQuality;
    assetModStamp = static_cast<uint32_t>(record.m_mediaValue3);
    assetSize = static_cast<uint32_t>(record.m_mediaValue4);
    SetSavedXksLibraryPathAsHref(libraryHref);
    xksFrame[0] = left;
    xksFrame[1] = right;
    xksFrame[2] = top;
    xksFrame[3] = bottom;
    xksHasJpeg = hasJpeg ? 1 : 0;
    xksElementRead = true;
    return true;
}
