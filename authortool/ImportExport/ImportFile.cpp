/*
 * Walks one file through the built-in importers and then the plug-ins until one succeeds.
 * ImportFile runs the walk once in the caller's mode or, with bit 1 of the flags set, by type and
 * then over every importer. Library updates first call the image or sound importers directly; a
 * bitmap that none of these reads goes through the same dispatch, with its item published in the
 * application object and the page and frame supplied by the installed destination source.
 */
#include "ImportExport/ImportFile.h"
#include "Preferences/PemblyHelper.h"

#include <cstdio>
#include <exception>
#include <initializer_list>

#include "Geometry/Spin.h"
#include "ImportExport/FileType.h"
#include "ImportExport/GifReader.h"
#include "ImportExport/JPEGImport.h"
#include "ImportExport/MP3Import.h"
#include "ImportExport/PNGImport.h"
#include "ImportExport/SoundImport.h"
#include "ImportExport/ExternalImportManager.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicShape.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/AuthorSound.h"

namespace importfile {
namespace {

// A function-local static is built on first use, so the source can be installed even while other
// static objects are being initialised. It starts empty.
ActiveDestination& Destination()
{
    static ActiveDestination source;
    return source;
}

} // namespace

// Replaces any earlier source. An empty function removes it, and UpdateBitmap then answers false
// once the image importers have failed.
void SetActiveDestinationSource(ActiveDestination source)
{
    Destination() = std::move(source);
}

} // namespace importfile

namespace {

constexpr unsigned kStopIcon = 16;

void LogUsage(const CString& event)
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, event.Str().c_str(), nullptr);
}

bool IsOneOf(int32_t type, std::initializer_list<int32_t> types)
{
    for (int32_t t : types)
        if (type == t)
            return true;
    return false;
}

void SetFlag(signed char* flag, bool value)
{
    if (flag)
        *flag = value ? 1 : 0;
}

// In "/a/b.png" the last slash is at 2, so Mid(3) gives "b.png". Without a slash the index is
// negative and the whole path is returned.
CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Shared by the query, the dispatch and ImportSound, so a type added here takes effect in all
// three. MP3 is absent because it has its own importer.
const int32_t kSoundTypes[] = {kFileTypeWAV,  kFileTypeAIFF,       kFileTypeSoundDesigner2,
                               kFileTypeCSND, kFileTypeOtherSound, kFileTypeAU};

bool IsSoundFileType(int32_t type)
{
    for (int32_t t : kSoundTypes)
        if (type == t)
            return true;
    return false;
}

// The dispatch itself: one walk over the importers in one mode.
bool DoImportFile(const CString& path, int flags, CDocumentPage* page, CPicShape* target, signed char* placesContent,
                  signed char* canBeSequence, kestoprocore::ui::ProgressIndicator* progress, bool firstOfBatch,
                  bool& stop, bool& plugInAccepted)
{
    const CFileType fileType(path);
    const int32_t type = fileType.type;
    // Runs on every walk, queries included, so a file that fails by type and is then offered to
    // every importer is logged twice.
    LogUsage(CString(u"Importer used for ") + fileType.contentType);
    const int mode = flags & kImportModeMask;

    // Image types and unknown types return without touching the output flags, so a querying caller
    // must set them beforehand.
    if (mode == kImportQuery) {
        if (IsOneOf(type, {kFileTypeWMF, kFileTypeEMF, kFileTypeEPS, kFileTypeDXF, kFileTypeBMP, kFileTypeJPEG,
                           kFileTypeGIF, kFileTypePNG, kFileTypeTVN}))
            return true;
        if (type == kFileTypeMP3 || IsSoundFileType(type)) {
            SetFlag(placesContent, false);
            SetFlag(canBeSequence, false);
            return true;
        }
        if (IsOneOf(type, {kFileTypeCP, kFileTypeSWF, kFileTypeQuickTime, kFileTypeFLV, kFileTypeF4V})) {
            SetFlag(canBeSequence, false);
            return true;
        }
        return false;
    }

    // Any mode but the exact try-all value filters by type. A caller's 3 never arrives here,
    // because ImportFile splits it into 1 and 2.
    const bool all = mode == kImportTryAll;
    auto runs = [&](std::initializer_list<int32_t> types) { return all || IsOneOf(type, types); };
    // Defaults for images. Success returns at once, so the flags must be right before an importer
    // runs; later steps change them for their own content.
    SetFlag(placesContent, true);
    SetFlag(canBeSequence, true);

    // 1, 2: metafiles (no importer); an EMF file ends here in either mode.
    if (runs({kFileTypeWMF})) {
        const bool done = UImportFile::Import_WindowsMetaFile(path, mode, target);
        Spin();
        if (done)
            return true;
    }
    if (runs({kFileTypeEMF})) {
        const bool done = UImportFile::Import_EnhancedWindowsMetaFile(path, mode, target);
        Spin();
        if (done)
            return true;
    }
    if (type == kFileTypeEMF)
        return false;
    // 3 to 5: images.
    if (runs({kFileTypePNG})) {
        const bool done = ImportPNG(path, target, nullptr, true, nullptr, true, nullptr, 0, true);
        Spin();
        if (done)
            return true;
    }
    if (runs({kFileTypeJPEG})) {
        const bool done = ImportJPEG(path, target, nullptr, nullptr, true, true);
        Spin();
        if (done)
            return true;
    }
    if (runs({kFileTypeGIF})) {
        const bool done = ImportGIF(path, target, nullptr, nullptr, true);
        Spin();
        if (done)
            return true;
    }
    // 6: sounds through the sound file library.
    if (all || IsSoundFileType(type)) {
        SetFlag(placesContent, false);
        SetFlag(canBeSequence, false);
        // This call names neither page nor item and serves as a check. The import into the page
        // follows only if it succeeds and there is a target; with a null target its answer is the
        // result.
        bool done = UImportFile::Import_libsndfile(path, nullptr, nullptr);
        Spin();
        if (done && target) {
            done = UImportFile::Import_libsndfile(path, page, nullptr);
            Spin();
        }
        if (done)
            return true;
    }
    // 7: MP3 sounds.
    if (runs({kFileTypeMP3})) {
        SetFlag(placesContent, false);
        SetFlag(canBeSequence, false);
        bool done = UImportFile::Import_MP3(path, nullptr, nullptr);
        Spin();
        // By type, a failed MP3 check ends the import: stop keeps ImportFile from starting the
        // try-all walk. Within that walk a failure is expected for other kinds of file, so the
        // later importers get their turn without a message.
        if (!done && !all) {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_UNSUPPORTEDMP3=Couldn't import '@0'.", path);
            SketchUtilities::DisplayMessageBox(text.GetString(), kStopIcon, false);
            stop = true;
            return false;
        }
        if (done && target) {
            done = UImportFile::Import_MP3(path, page, nullptr);
            Spin();
        }
        if (done)
            return true;
    }
    // 8 to 10: video.
    if (runs({kFileTypeAVI})) {
        SetFlag(canBeSequence, false);
        const bool done = UImportFile::Import_AVIFile(path, mode, target);
        Spin();
        if (done)
            return true;
    }
    if (runs({kFileTypeMPEG})) {
        SetFlag(canBeSequence, false);
        const bool done = UImportFile::Import_MPGFile(path, mode, target);
        Spin();
        if (done)
            return true;
    }
    if (runs({kFileTypeQuickTime, kFileTypeFLV, kFileTypeF4V, kFileTypeMP4, kFileType3GP, kFileType3G2})) {
        SetFlag(canBeSequence, false);
        const char16_t* event = u"Importer used for FLV file";
        switch (type) {
        case kFileTypeQuickTime: event = u"Importer used for QuicktimeMovie file"; break;
        case kFileTypeF4V: event = u"Importer used for F4V file"; break;
        case kFileTypeMP4: event = u"Importer used for MP4 file"; break;
        case kFileType3GP: event = u"Importer used for 3GP file"; break;
        case kFileType3G2: event = u"Importer used for 3GP2 file"; break;
        default: break;
        }
        LogUsage(CString(event));
        CString name;
        const bool done = UImportFile::Import_FLVFile(path, mode, target, name, true);
        Spin();
        if (done)
            return true;
    }
    // 11: the importer plug-ins.
    if (all || type >= kFileTypeCP) {
        // In the try-all walk the sound and video steps have cleared flags, so both are set again.
        // The plug-in call also receives canBeSequence and can overwrite it.
        SetFlag(placesContent, true);
        SetFlag(canBeSequence, true);
        const bool done = UImportFile::Import_ExternalFormatFile(path, mode, target, page, flags & kImportPassedMask,
                                                                 canBeSequence, progress, firstOfBatch, stop,
                                                                 plugInAccepted);
        Spin();
        if (stop)
            return done;
        if (done) {
            const CString extension = CFileType::ExtensionOf(path);
            if (extension == u"TVN")
                LogUsage(CString(u"Import Tovani"));
            else if (extension == u"MRT")
                LogUsage(CString(u"Import Mereth"));
            return true;
        }
    }
    SetFlag(placesContent, false);
    SetFlag(canBeSequence, false);
    return false;
}

} // namespace

bool ImportFile(const CString& path, int flags, CDocumentPage* page, CPicShape* target, signed char* placesContent,
                signed char* canBeSequence, kestoprocore::ui::ProgressIndicator* progress, bool firstOfBatch,
                bool& stop, bool& plugInAccepted)
{
    stop = false;
    // Built-in types need the plug-in manager too: if Init fails, nothing is tried and no message
    // appears.
    if (!CExternalImportManager::GetInstance()->Init())
        return false;
    try {
        // Tests bit 1 alone, so 2 and 3 both give two walks. With flags 0x33, passed is 0x30 and
        // the walks get 0x31 and then 0x32.
        if ((flags & kImportTryAll) == 0)
            return DoImportFile(path, flags, page, target, placesContent, canBeSequence, progress, firstOfBatch, stop,
                                plugInAccepted);
        const int passed = flags & kImportPassedMask;
        if (DoImportFile(path, passed | kImportByType, page, target, placesContent, canBeSequence, progress,
                         firstOfBatch, stop, plugInAccepted))
            return true;
        if (stop)
            return false;
        // Shares the try block with the first walk, so an exception there means this one does not
        // run.
        return DoImportFile(path, passed | kImportTryAll, page, target, placesContent, canBeSequence, progress,
                            firstOfBatch, stop, plugInAccepted);
    } catch (const CUserCanceledException&) {
        throw;
    } catch (const CMemoryException&) {
        throw;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
        // This handler must stand before the one for std::exception, its base class, which would
        // otherwise swallow it.
        throw;
    } catch (const std::exception&) {
    }
    // Reached only from the two empty handlers; a walk that merely fails returns false without
    // this message.
    CStringZ text;
    text.ReplaceInString("$$$/IDS_FILENAMEPROBLEM=Couldn't import  '@0'. \nThere may be a problem with its name.",
                         FileNameOf(path));
    SketchUtilities::DisplayMessageBox(text.GetString(), kStopIcon, false);
    return false;
}

bool ImportFile(const CString& path, int flags, CDocumentPage* page, CPicShape* target, signed char* placesContent,
                signed char* canBeSequence)
{
    bool stop = false;
    bool plugInAccepted = false;
    return ImportFile(path, flags, page, target, placesContent, canBeSequence, nullptr, true, stop, plugInAccepted);
}

bool UpdateBitmap(CMediaBits* item, const CString& path)
{
    if (!item || path.IsEmpty() || !SketchUtilities::FileExists(path))
        return false;
    const CFileType fileType(path);
    // Pass 0 tries the importer of the file's type, pass 1 all three. PNG data in a file typed as
    // GIF fails in pass 0 and is read by ImportPNG in pass 1.
    for (int pass = 0; pass < 2; ++pass) {
        const bool all = pass == 1;
        if ((all || fileType.type == kFileTypeJPEG) && ImportJPEG(path, nullptr, item, nullptr, false, true))
            return true;
        if ((all || fileType.type == kFileTypePNG) &&
            ImportPNG(path, nullptr, item, true, nullptr, false, nullptr, 0, true))
            return true;
        if ((all || fileType.type == kFileTypeGIF) && ImportGIF(path, nullptr, item, nullptr, false))
            return true;
    }
    CDocumentPage* page = nullptr;
    CPicShape* frame = nullptr;
    if (!importfile::Destination() || !importfile::Destination()(page, frame))
        return false;
    ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
    // ImportFile has no parameter for the item, so it travels in the application object. Both
    // settings must be undone on every way out, or a later import would still find this item
    // marked for update.
    context->SetMediaBits(item);
    context->SetIsUpdatingMediaBits(true);
    bool imported = false;
    try {
        imported = ImportFile(path, 3, page, frame, nullptr, nullptr);
    } catch (...) {
        // ImportFile lets cancellation and out-of-memory exceptions through, so the context is
        // cleared here too.
        context->SetMediaBits(nullptr);
        context->SetIsUpdatingMediaBits(false);
        throw;
    }
    context->SetMediaBits(nullptr);
    context->SetIsUpdatingMediaBits(false);
    return imported;
}

bool UpdateSound(CMediaSound* item, const CString& path)
{
    if (!item || path.IsEmpty())
        return false;
    // The item's present compression chooses the importer, not the type of the file.
    if (item->sound.CompressFormat() == soundformat::kMP3)
        return UImportFile::Import_MP3(path, nullptr, item);
    return UImportFile::Import_libsndfile(path, nullptr, item);
}

bool ImportSound(CMediaSound* item, const CString& path)
{
    if (!item || path.IsEmpty())
        return false;
    const CFileType fileType(path);
    // Here the file's type decides, whatever the item held before, and no other importer is tried
    // after a failure.
    if (IsSoundFileType(fileType.type))
        return UImportFile::Import_libsndfile(path, nullptr, item);
    if (fileType.type == kFileTypeMP3)
        return UImportFile::Import_MP3(path, nullptr, item);
    return false;
}

namespace UImportFile {

bool FileExists(const CString& path)
{
    Spin();
    // Opening is the test, so a file that exists but cannot be read answers false.
    std::FILE* file = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool Import_WindowsMetaFile(const CString&, int, CPicShape*)
{
    return false;
}

bool Import_EnhancedWindowsMetaFile(const CString&, int, CPicShape*)
{
    return false;
}

} // namespace UImportFile
