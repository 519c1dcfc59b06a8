// The media files of XKS documents: the media record of an item element and
// the utilities that import a media file stored in a document.
#pragma once

#include <string>

#include "XKS/XKSAttributeRecords.h"
#include "mivrel/String.h"

namespace wadr {
class CXKSFile;
}
class CMediaElem;
class CDocumentModel;
class CSketchDoc;

// The media record of an item element with the texts it points at (freed
// with it). The item record's fields carry, in this order: the library
// path; the four linkage flags (export for scripts, export for sharing,
// import for sharing, export in the first frame); the library identifier
// and the linkage identifier, class, base class and URL. The media fields
// carry the source path, its modification time, the path base and the
// source copy's stamp (packed date and time, then size).
struct CXKSMediaRecord
{
    CXKSMediaRecord();
    ~CXKSMediaRecord();
    CXKSMediaRecord(const CXKSMediaRecord&) = delete;
    CXKSMediaRecord& operator=(const CXKSMediaRecord&) = delete;

    // Its library texts are freed with it.
    wadr::CXKSDOMMediaItem record;
    std::string path;
    std::string sourcePath;
};

namespace XKSUtilities {

// What the loader below asks of the folder reader that loads the item: the
// new item takes the library name and folder that its element carries. The
// binding's reading handler (CKestoXKSHandler) is one.
class MediaItemNamer
{
public:
    virtual void SetMediaItemName(CMediaElem* item, const char* itemName) = 0;

protected:
    ~MediaItemNamer() = default;
};

// Imports the media file `sourceHref` (below LIBRARY) of an open document
// as a new library item whose stream is named after `dataHref`; the item, or
// null. The reading handler (or null) names the item after `itemName`.
CMediaElem* LoadMediaFileFromXKS(MediaItemNamer* handler, wadr::CXKSFile* file, CDocumentModel* doc,
                                 const char* itemName, const char* sourceHref, const char* dataHref);
// The first media item outside the trash whose name equals `name` ignoring
// case, or null.
CMediaElem* GetItemByName(CDocumentModel* doc, CString name);
// Embedded video is written as FLV; any other item answers true.
bool DoFlvFileExportFromLibrary(CMediaElem* item, CString& path);

}  // namespace XKSUtilities

// Letters, digits and spaces kept, every other character "0", cut to 31:
// a name that can name a media stream and a working file.
CString MakeValidStreamName(const CString& name, bool cut);
