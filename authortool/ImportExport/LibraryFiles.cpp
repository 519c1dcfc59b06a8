/*
 * Moves single media files into and out of a document's library, choosing the importer or exporter
 * by file type. An import runs on a temporary symbol page: the importer places its result in the
 * page's default layer or makes a sound item, and the page is then either trashed or turned into a
 * real symbol. An export makes a temporary picture object from the item and hands it to an
 * exporter, holding a use of the item throughout. Exceptions are turned into a false result, and
 * the import also shows a message. The object tree reaches these functions through a table of
 * function pointers.
 */
#include "ImportExport/LibraryFiles.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Geometry/Spin.h"
#include "ImportExport/FileType.h"
#include "ImportExport/GifReader.h"
#include "ImageExport/JPEGExport.h"
#include "ImportExport/JPEGImport.h"
#include "ImportExport/MP3Import.h"
#include "ImageExport/PNGExport.h"
#include "ImportExport/PNGImport.h"
#include "ImportExport/SoundExport.h"
#include "ImportExport/SoundImport.h"
#include "ImportExport/VideoImport.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"

namespace {

// The dot must come after the last slash, so a dot in a folder name does not count: in "/a.b/song"
// the slash is at 4 and the dot at 2, which gives false. With neither present both are -1 and the
// answer is also false.
bool HasExtension(const CString& path, const char16_t* extension)
{
    const int slash = path.ReverseFind(u'/');
    const int dot = path.ReverseFind(u'.');
    return dot > slash && path.Mid(dot + 1).CompareNoCase(extension) == 0;
}

// Without a slash the whole path is already the file name.
CString LibraryFileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Holds a use of a media item while it is written.
struct ItemUse {
    CMediaElem* item;
    // The item must not be null. The destructor gives the use back on every way out, early returns
    // and exceptions included.
    explicit ItemUse(CMediaElem* i) : item(i) { item->AddRef(); }
    ~ItemUse() { item->Release(); }
    ItemUse(const ItemUse&) = delete;
    ItemUse& operator=(const ItemUse&) = delete;
};

} // namespace

namespace {

// A sound item as an MP3 or WAVE file.
bool ExportSoundFromLibrary(CMediaElem* item, const CString& path)
{
    std::unique_ptr<CExporter> exporter;
    if (HasExtension(path, u"mp3"))
        exporter = std::make_unique<MP3Export>();
    else if (HasExtension(path, u"wav"))
        exporter = std::make_unique<WAVExport>();
    else
        return false;
    // Declared outside the try block, so the picture object made from the item is destroyed before
    // the item's use is released.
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
    // Sound items branch off first, since the rest of the function handles only bitmap items and
    // refuses other kinds.
    if (item && item->IsMediaSound())
        return ExportSoundFromLibrary(item, path);
    if (!item || !item->IsMediaBits())
        return false;
    ItemUse use(item);
    std::unique_ptr<CImageExporter> exporter;
    // The second argument asks for the stored JPEG data to be kept, and 80 is the quality to
    // encode at when there is none. An explicit quality passes false, so the image is always
    // encoded again.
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
        // An item without a visible area still needs bounds to export, so it gets 1440 by 1440
        // units, which is 72 by 72 pixels at 20 units each.
        if (RectIsEmpty(&extents) ||
            (extents.xmin == 0 && extents.xmax == 0 && extents.ymin == 0 && extents.ymax == 0))
            extents = SRECT{0, 1440, 0, 1440};
        exporter->exportBounds = extents;
        SRECT frame;
        object->GetFrame(&frame, 16000);
        // The subtraction is done in 64 bits because the difference of two extreme 32-bit
        // coordinates could overflow. A frame from 0 to 2000 gives 100 pixels.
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

namespace {

constexpr unsigned kLibraryStopIcon = 16;
constexpr unsigned kLibraryWarningIcon = 48;

// Whether a media item outside the trash already has exactly the name.
bool MediaNameTaken(CSketchDoc* doc, const CString& name)
{
    // Items in the trash are passed over, so a name used only there is free again. The comparison
    // is exact, including case.
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (!(item->GetParentID() == kTrashFolderID) && item->GetLabel() == name)
            return true;
    return false;
}

// Runs the one importer of the file's type into the page's default layer.
bool ImportByType(CDocumentPage* page, const CString& path, CString& itemName)
{
    CPicFrame* layer = page->DefaultLayer();
    bool imported = false;
    switch (CFileType(path).type) {
    case kFileTypePNG:
        imported = ImportPNG(path, layer, nullptr, true, nullptr, false, nullptr, 0, true);
        break;
    case kFileTypeJPEG:
        // The last argument turns density scaling off, so a JPEG that states 144 dots per inch is
        // placed at its full pixel size instead of half.
        imported = ImportJPEG(path, layer, nullptr, nullptr, true, true);
        break;
    case kFileTypeGIF:
        imported = ImportGIF(path, layer, nullptr, nullptr, true);
        break;
    case kFileTypeWAV:
    case kFileTypeCSND:
        // The first call, without page or item, only probes the file. The second makes the item
        // and is reached only if the probe succeeds; MP3 files go through the same two steps.
        imported = UImportFile::Import_libsndfile(path, nullptr, nullptr) &&
                   UImportFile::Import_libsndfile(path, page, nullptr);
        break;
    case kFileTypeMP3:
        imported = UImportFile::Import_MP3(path, nullptr, nullptr) && UImportFile::Import_MP3(path, page, nullptr);
        break;
    case kFileTypeFLV:
        // The video importer answers true also for a clip it could not
        // read; it names the item only when it made one.
        itemName.Empty();
        imported = UImportFile::Import_FLVFile(path, kImportByType, layer, itemName, false) && !itemName.IsEmpty();
        break;
    default:
        // Other sound files, QuickTime, MP4 and the rest are not stored in
        // document folders in their own formats.
        return false;
    }
    Spin();
    return imported;
}

} // namespace

bool KeepOrDropImportPage(CSketchDoc* doc, CDocumentPage* page, const CString& fileName)
{
    const bool multiFrame = page->IsMultiFrame();
    // A single frame of library instances adds nothing to the items it shows, so such a page is
    // not worth a symbol. Several keyframes, or content that is not in the library, would be lost
    // without the page.
    if (!multiFrame && !page->ContainsNonLibraryItems()) {
        page->SetParentID(kTrashFolderID);
        return false;
    }
    // When the name is taken the page is still kept, but with the label it already has.
    if (!MediaNameTaken(doc, fileName))
        page->SetLabel(fileName.GetString());
    page->SetSymbolType(multiFrame ? CDocumentPage::kMovieClip : CDocumentPage::kGraphic);
    page->SetParentID(kNoParentID);
    if (CPicPage* content = page->GetContent())
        content->CalcUpdateSelf();
    page->SetTemporary(false);
    return true;
}

bool DoFileImportToLibraryForXKS(CSketchDoc* doc, const CString& path, CString& itemName)
{
    if (!doc)
        return false;
    const CString fileName = LibraryFileNameOf(path);
    CDocumentPage* page = nullptr;
    bool failed = false;
    bool outOfMemory = false;
    try {
        page = new CDocumentPage(doc);
        // The page is marked temporary before it is added to the document and stays so until
        // KeepOrDropImportPage decides to keep it.
        page->SetTemporary(true);
        page->Create(doc, true);
        doc->AddSymbol(page, nullptr, false);
        bool imported = false;
        try {
            imported = ImportByType(page, path, itemName);
        } catch (const CMemoryException&) {
            // Lack of memory is passed on to the outer handlers, which would otherwise never see
            // it because the next handler takes every other CException.
            throw;
        } catch (const CException&) {
            CStringZ text;
            text.ReplaceInString(
                "$$$/IDS_FILENAMEPROBLEM=Couldn't import  '@0'. \nThere may be a problem with its name.", fileName);
            SketchUtilities::DisplayMessageBox(text.GetString(), kLibraryStopIcon, false);
            // The result stays false, so the page is trashed below and the general failure message
            // follows this one.
            imported = false;
        }
        if (!imported) {
            page->SetParentID(kTrashFolderID);
            failed = true;
        } else {
            // Of the types handled, only FLV writes or clears this name, so for the others a
            // caller has to pass it in empty to get the file name back.
            if (itemName.IsEmpty())
                itemName = fileName;
            KeepOrDropImportPage(doc, page, fileName);
        }
    } catch (const CMemoryException&) {
        // Running out of memory does not discard the page outright: what was already imported is
        // kept if the page needs it. The page is null when its own construction failed.
        outOfMemory = true;
        if (page)
            KeepOrDropImportPage(doc, page, fileName);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
        if (page)
            KeepOrDropImportPage(doc, page, fileName);
    } catch (const CException&) {
        // Any other error sends the page to the trash, whatever it holds by then.
        if (page)
            page->SetParentID(kTrashFolderID);
        failed = true;
    }
    // At most one of the two flags is set, so the memory message and the reading messages never
    // appear together.
    if (outOfMemory)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_IMPORTFILE_NOMEM=One or more files could not be imported because there was not enough memory.",
            kLibraryWarningIcon, false);
    // H.264 and MPEG-4 video is never stored as it stands: the message says
    // what it needs rather than that it could not be read.
    if (failed && CVideoImport::NeedsEncodingToEmbed(path))
        SketchUtilities::DisplayMessageBox(CVideoImport::EncodeFirstText().c_str(), 0, false);
    else if (failed)
        SketchUtilities::DisplayMessageBox("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because "
                                           "there were problems reading them.",
                                           0, false);
    return !failed && !outOfMemory;
}

void InstallLibraryFileProcs()
{
    libraryfiles::Procs procs;
    // The plus sign turns the lambda into a plain function pointer, which works only while it
    // captures nothing. SketchDocOf converts the model pointer that the object tree works with.
    procs.importForXKS = +[](CDocumentModel* doc, const CString& path, CString& itemName) {
        return DoFileImportToLibraryForXKS(SketchDocOf(doc), path, itemName);
    };
    procs.exportFromLibrary = DoFileExportFromLibrary;
    // Passes no layer but an existing item, so the item is refilled and no instance is placed.
    procs.importPNGIntoItem = +[](const CString& path, CMediaBits* item) {
        return ImportPNG(path, nullptr, item, true, nullptr, false, nullptr, 0, true);
    };
    libraryfiles::SetProcs(procs);
}
