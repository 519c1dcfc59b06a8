// The stand-in of the import into and the export from the library
// (ObjectStore/standin/MediaImport.h) on the real image importers and the
// image and sound exporters.
#include "ObjectStore/standin/MediaImport.h"

#include <exception>
#include <memory>

#include "AppFramework/MediaDocument.h"
#include "ImportExport/FileType.h"
#include "ImportExport/GifReader.h"
#include "ImportExport/JPEGExport.h"
#include "ImportExport/JPEGImport.h"
#include "ImportExport/PNGExport.h"
#include "ImportExport/PNGImport.h"
#include "ImportExport/SoundExport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicObj.h"
#include "mivrel/Exceptions.h"

namespace {

bool HasExtension(const CString& path, const char16_t* extension)
{
    const int slash = path.ReverseFind(u'/');
    const int dot = path.ReverseFind(u'.');
    // The dot must come after the last slash, so "a.png/b" has no extension. With neither in the
    // path, both are -1 and the test fails too. Case is ignored, so "b.PNG" matches png.
    return dot > slash && path.Mid(dot + 1).CompareNoCase(extension) == 0;
}

CString LibraryFileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Holds a use of a media item while it is written.
struct ItemUse {
    CMediaElem* item;
    explicit ItemUse(CMediaElem* i) : item(i) { item->AddRef(); }
    ~ItemUse() { item->Release(); }
    // A copy would release the item a second time without having added a use.
    ItemUse(const ItemUse&) = delete;
    ItemUse& operator=(const ItemUse&) = delete;
};

} // namespace

namespace {

// A sound item as an MP3 or WAVE file.
bool ExportSoundFromLibrary(CMediaElem* item, const CString& path)
{
    std::unique_ptr<CExporter> exporter;
    // An unknown extension returns before a use is taken or an object made.
    if (HasExtension(path, u"mp3"))
        exporter = std::make_unique<MP3Export>();
    else if (HasExtension(path, u"wav"))
        exporter = std::make_unique<WAVExport>();
    else
        return false;
    // Declared before the object, so the object is destroyed first and the item's use is released
    // last, on an exception as well.
    ItemUse use(item);
    try {
        std::unique_ptr<CPicObj> object(item->MakePicObj());
        if (!object)
            return false;
        exporter->Setup(path, nullptr, false);
        exporter->SetOptionsFromFile(CString(), 0, 0);
        return exporter->ExportFromLibrary(object.get());
    } catch (const CException&) {
        return false;
    }
}

} // namespace

bool DoFileExportFromLibrary(CMediaElem* item, const CString& path, int quality)
{
    if (item && item->IsMediaSound())
        return ExportSoundFromLibrary(item, path);
    if (!item || !item->IsMediaBits())
        return false;
    ItemUse use(item);
    std::unique_ptr<CImageExporter> exporter;
    // Quality -1 stands for JPEG at 80 with the second argument true; other values are passed on
    // as they are, with false. PNG ignores quality.
    if (HasExtension(path, u"jpg"))
        exporter = quality == -1 ? std::make_unique<JPEGExport>(80, true) : std::make_unique<JPEGExport>(quality, false);
    else if (HasExtension(path, u"png"))
        exporter = std::make_unique<PNGExport>();
    else
        return false;
    try {
        std::unique_ptr<CPicObj> object(item->MakePicObj());
        if (!object)
            return false;
        exporter->Setup(path, nullptr, false);
        SRECT extents;
        object->GetExtents(&extents);
        // Empty or all-zero extents are replaced by a square of 1440 units, which at the 20 units
        // per pixel used below is 72 pixels. Only exportBounds gets this; width and height come
        // from the frame.
        if (RectIsEmpty(&extents) ||
            (extents.xmin == 0 && extents.xmax == 0 && extents.ymin == 0 && extents.ymax == 0))
            extents = SRECT{0, 1440, 0, 1440};
        exporter->exportBounds = extents;
        SRECT frame;
        object->GetFrame(&frame, 16000);
        // Widened to 64 bits before subtracting, since the difference of two 32-bit coordinates
        // can overflow. The division drops the remainder: a frame from -20 to 1435 is 1455 units
        // wide and gives 72 pixels.
        const int width = static_cast<int>((int64_t{frame.xmax} - frame.xmin) / 20);
        const int height = static_cast<int>((int64_t{frame.ymax} - frame.ymin) / 20);
        exporter->SetOptionsFromFile(CString(), width, height);
        // The file exists only when the exporter wrote it.
        try {
            return exporter->ExportFromLibrary(object.get());
        } catch (const CException&) {
            return false;
        }
    } catch (const CException&) {
        return false;
    }
}

bool DoFileImportToLibraryForXKS(CSketchDoc* doc, const CString& path, CString& name)
{
    if (!doc)
        return false;
    const int32_t type = CFileType(path).type;
    if (type != kFileTypePNG && type != kFileTypeJPEG && type != kFileTypeGIF)
        return false;
    // The item joins the document only once the file was read into it.
    auto* item = new CMediaBits;
    item->SetLabel(LibraryFileNameOf(path));
    item->CreateBits(doc, nullptr, false);
    bool imported = false;
    try {
        // A JPEG counts as read only if the item also holds pixel data afterwards; PNG and GIF go
        // by the importer's answer alone.
        if (type == kFileTypePNG)
            imported = ImportPNG(path, nullptr, item, true, nullptr, false, nullptr, 0, true);
        else if (type == kFileTypeJPEG)
            imported = ImportJPEG(path, nullptr, item, nullptr, false, true) && item->bitmap.bits;
        else
            imported = ImportGIF(path, nullptr, item, nullptr, false);
    } catch (const CException&) {
        // An exception ends like a false answer, so both reach the one delete below.
        imported = false;
    }
    if (!imported) {
        delete item;
        return false;
    }
    // The item is handed to the document only now; until here it belongs to this function, which
    // is why a failed read can delete it. The name is set last, so a failed import leaves it
    // untouched.
    MediaDocument::AddMedia(doc, item, nullptr);
    MediaDocument::UpdateMedia(doc);
    name = item->GetLabel();
    return true;
}
