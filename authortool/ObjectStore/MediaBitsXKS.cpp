// The bitmap item's element in the document folder and its media files.
#include <string>

#include "Library/LibraryItem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/standin/ClipContext.h"
#include "History/Undo.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Exceptions.h"

namespace {

bool HoldsJpeg(const CMediaBits& item)
{
    return item.contentStored ? item.jpegDataLength > 0 : (item.xksHasJpeg & 1) != 0;
}

}  // namespace

bool CMediaBits::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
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
        if (contentStored) {
            bounds[0] = bitmap.frame.xmin;
            bounds[1] = bitmap.frame.ymin;
            bounds[2] = bitmap.frame.xmax;
            bounds[3] = bitmap.frame.ymax;
        } else if (xksFrame[0] != kNoBound) {
            bounds[0] = xksFrame[0];
            bounds[1] = xksFrame[2];
            bounds[2] = xksFrame[1];
            bounds[3] = xksFrame[3];
        }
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
    return true;
}
