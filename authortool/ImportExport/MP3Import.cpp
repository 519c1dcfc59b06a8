/*
 * Reads an MP3 file, finds its first frame and stores everything from there to the end in a sound
 * item. Import_MP3 reads the bytes and SetSoundInfo checks them and fills in the sound record;
 * without page and item the work ends there as a probe. An item is created or emptied only after
 * the data has parsed, so a file that is no MP3 changes nothing. When an existing item is
 * refilled, its record, path, time and working files are saved first, and a cancel puts them back.
 */
#include "ImportExport/MP3Import.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Geometry/Spin.h"
#include "ImportExport/ImportedItems.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "Utility/FileOperations.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/AuthorSound.h"

namespace {

// The most bytes a probe reads.
constexpr long kProbeBytes = 0x40000;
// The bytes after a frame below which the probe checks no more frames.
constexpr long kProbeTail = 1024;

// Returns 0 for a rate that is not taken, which SetSoundInfo treats as a refusal. A real code
// cannot be 0, because the rate index sits in bits 2 and 3 and is at least 1: 22050 Hz has index 2
// and contributes 8.
uint16_t FormatCode(int rate, int channels)
{
    int index = -1;
    switch (rate) {
    case 11025: index = 1; break;
    case 22050: index = 2; break;
    case 44100: index = 3; break;
    default: return 0;
    }
    return static_cast<uint16_t>(soundformat::kMP3 | (index << 2) | soundformat::k16Bit |
                                 (channels == 1 ? 0 : soundformat::kStereo));
}

// A file in an std::FILE that closes itself.
struct FileCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed fopen needs no special case.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

const char16_t kBackupSuffix[] = u"Import_MP3Backup";

bool Exists(const CString& path)
{
    // With an error code an unreadable path counts as absent instead of throwing. Remove does the
    // same, as it runs in a destructor.
    std::error_code ignored;
    return !path.IsEmpty() && std::filesystem::exists(std::filesystem::path(path.ToUtf8()), ignored);
}

void Remove(const CString& path)
{
    std::error_code ignored;
    if (!path.IsEmpty())
        std::filesystem::remove(std::filesystem::path(path.ToUtf8()), ignored);
}

// The copies an update keeps of the item's working files until it ends.
struct Backups {
    CString files[2];
    CString copies[2];

    // Must run before the item is emptied or given another path. A file that does not exist gets
    // no copy.
    void Make(CMediaElem* item)
    {
        files[0] = item->GetCachedXksMediaFilename();
        files[1] = item->cachedSourceFile;
        for (int i = 0; i < 2; ++i) {
            if (!Exists(files[i]))
                continue;
            copies[i] = files[i] + kBackupSuffix;
            // A copy that failed is forgotten, so that Restore cannot write an incomplete file
            // over the original.
            if (!SketchUtilities::CopyFile(files[i], copies[i]))
                copies[i] = CString();
        }
    }
    void Restore() const
    {
        for (int i = 0; i < 2; ++i)
            if (Exists(copies[i]))
                SketchUtilities::CopyFile(copies[i], files[i]);
    }
    // The copies are deleted however the import ends, so Restore has to be called while this
    // object still exists.
    ~Backups()
    {
        for (const CString& copy : copies)
            Remove(copy);
    }
};

// Reads `size` bytes at `offset` into a new buffer; null when they do not
// all come.
std::shared_ptr<CSampleBuffer> ReadBytes(std::FILE* file, long offset, long size)
{
    if (size <= 0 || std::fseek(file, offset, SEEK_SET) != 0)
        return nullptr;
    // Lack of memory throws, while a short read returns null, so callers can take null to mean
    // that the file did not deliver the bytes.
    auto buffer = CSampleBuffer::Create(static_cast<size_t>(size));
    if (!buffer)
        AfxThrowMemoryException();
    if (std::fread(buffer->Data(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
        return nullptr;
    return buffer;
}

} // namespace

// Skips an ID3v2 tag, searches for the first whole frame, then either checks a few frames (probe)
// or walks them all to count samples. The record is reset at the start and its length and format
// are set at the end, so after a false result it describes no sound.
bool SetSoundInfo(const void* data, int size, CAuthorSound* record, bool countSamples, unsigned* firstFrameOffset)
{
    Spin();
    if (!data || !record || size < 0)
        return false;
    record->Init();
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int64_t length = size;
    int64_t start = 0;
    if (length >= 10 && bytes[0] == 0x49 && bytes[1] == 0x44 && bytes[2] == 0x33) {
        // The tag size is stored with 7 bits to a byte: the bytes 0, 0, 2, 1 mean 2 * 128 + 1 =
        // 257, and with the 10-byte tag header the search starts at 267. The flag tested next
        // announces a footer of another 10 bytes.
        start = (int64_t{bytes[6] & 0x7F} << 21 | int64_t{bytes[7] & 0x7F} << 14 | int64_t{bytes[8] & 0x7F} << 7 |
                 int64_t{bytes[9] & 0x7F}) +
                10;
        if (bytes[5] & 0x10)
            start += 10;
        // A tag that claims more than the data holds ends the search.
        if (start > length)
            return false;
    }

    CMpegHeader header;
    int64_t at = start;
    bool found = false;
    // A header counts only when its whole frame lies in the data: four bytes
    // that merely look like one, near the end of some other small file, make
    // no sound.
    for (; at + 4 <= length; at += 4)
        if (header.Parse(bytes + at, 4) && header.FrameLength() > 0 && header.FrameLength() <= length - at) {
            found = true;
            break;
        }
    if (!found)
        return false;
    const int64_t first = at;

    if (!countSamples) {
        int64_t check = first;
        // Stops early near the end of the data, where a frame may be cut off. With 1500 bytes of
        // 417-byte frames it parses at 0 and 417, then stops at 834 because only 666 bytes remain.
        for (int parsed = 0; parsed < 5 && length - check >= kProbeTail; ++parsed) {
            if (!header.Parse(bytes + check, 4) || header.FrameLength() <= 0)
                return false;
            check += header.FrameLength();
        }
    }
    // The header holds the first frame when samples are counted, and in a probe the last frame
    // that was checked.
    const uint16_t format = FormatCode(header.sampleRate, header.channels);
    if (format == 0)
        return false;
    if (countSamples) {
        uint64_t samples = 0;
        CMpegHeader frame;
        // The walk ends without an error at the first bytes that are no frame header, such as a
        // tag at the end of the file. A hundred frames of 1152 samples give 115200.
        for (int64_t walk = first; walk + 4 <= length && frame.Parse(bytes + walk, 4) && frame.FrameLength() > 0;
             walk += frame.FrameLength())
            samples += static_cast<uint64_t>(frame.SamplesPerFrame());
        // The sum is kept in 64 bits and capped, so that a very long file cannot wrap round to a
        // small count.
        record->nSamples = static_cast<uint32_t>(std::min<uint64_t>(samples, UINT32_MAX));
    }
    if (firstFrameOffset)
        *firstFrameOffset = static_cast<unsigned>(first);
    // Counts up to the end of the data, including whatever follows the last frame. Import_MP3
    // reads its final buffer over exactly this range.
    record->dataLen = static_cast<uint32_t>(length - first);
    record->format = format;
    return true;
}

namespace UImportFile {

bool Import_MP3(const CString& path, CDocumentPage* page, CMediaSound* item)
{
    CAuthorSound savedSound, savedCache;
    CString savedPath;
    CTime savedTime;
    Backups backups;
    CSketchDoc* itemDoc = item ? item->GetDocument() : nullptr;
    if (item) {
        // The item's content is written out before it is freed further down, because a cancel gets
        // it back through ReadMedia.
        if (itemDoc)
            MediaDocument::WriteMedia(itemDoc, item);
        savedSound = item->sound;
        savedCache = item->cacheSound;
        savedPath = item->GetSourcePath();
        savedTime = item->GetModTime();
        backups.Make(item);
    }

    bool result = false;
    bool created = false;
    CMediaSound* target = item;
    try {
        Spin();
        FilePtr file(std::fopen(path.ToUtf8().c_str(), "rb"));
        // The user exceptions thrown in this block are not shown here; they lead to the general
        // handler below, which returns false.
        if (!file)
            AfxThrowUserException();
        std::fseek(file.get(), 0, SEEK_END);
        const long fileLength = std::ftell(file.get());
        if (fileLength <= 0 || static_cast<uint64_t>(fileLength) > CMediaSound::kMaxContentBytes)
            AfxThrowUserException();
        CAuthorSound parsed;
        unsigned offset = 0;
        if (!page && !item) {
            // A probe reads at most 262144 bytes, so a tag that reaches beyond them makes it fail.
            const long size = std::min(fileLength, kProbeBytes);
            auto buffer = ReadBytes(file.get(), 0, size);
            if (!buffer || !SetSoundInfo(buffer->Data(), static_cast<int>(size), &parsed, false, &offset))
                AfxThrowUserException();
            return true;
        }
        std::shared_ptr<CSampleBuffer> buffer = ReadBytes(file.get(), 0, fileLength);
        if (!buffer)
            AfxThrowUserException();
        if (!SetSoundInfo(buffer->Data(), static_cast<int>(fileLength), &parsed, true, &offset))
            AfxThrowUserException();
        if (offset != 0) {
            // The first buffer is let go before the file is read again from the first frame, so
            // that two copies of a large file are not in memory at once.
            buffer.reset();
            Spin();
            buffer = ReadBytes(file.get(), static_cast<long>(offset), fileLength - static_cast<long>(offset));
            if (!buffer)
                AfxThrowUserException();
        }
        if (!item) {
            CSketchDoc* doc = page->GetDocument();
            if (!doc)
                AfxThrowUserException();
            target = new CMediaSound;
            target->CreateSound(doc, nullptr);
            target->SetFullPathName(path.GetString(), true);
            // Set before the item joins the library, so that any later exception finds it and
            // deletes it again.
            created = true;
            importeditems::JoinLibrary(target);
        } else {
            // Nothing of the old item has been touched up to this point; from here on a cancel
            // needs the saved state.
            target->FreeContents();
            target->SetFullPathName(path.GetString(), false);
        }
        CFileStatus status;
        if (SketchUtilities::GetFileStatus(path, status))
            target->SetModTime(status.m_mtime, true);
        target->sound = parsed;
        target->cacheSound.Init();
        target->useImportedMP3Quality = true;
        target->exportCompression = 7;
        target->exportOptions = 1;
        // The buffer starts at the first frame, which makes its size equal to the data length in
        // the record assigned above.
        if (!target->NewBuffer(std::move(buffer)))
            AfxThrowMemoryException();
        target->BuildCache();
        result = true;
    } catch (const CUserCanceledException&) {
        if (created) {
            CSketchDoc* doc = target->GetDocument();
            CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
            if (library)
                library->DeleteItem(target);
            // With no target the closing block is skipped, so the deleted item is not used again,
            // although the result is true.
            target = nullptr;
        } else if (item) {
            // The files go back first and ReadMedia comes last, so that it finds the old files,
            // record and path in place when it loads the content.
            backups.Restore();
            item->FreeContents();
            item->sound = savedSound;
            item->cacheSound = savedCache;
            // The item goes back to the file it came from, as a cancel
            // leaves no trace of the update.
            item->SetSourcePath(savedPath);
            item->cachedSourceFile = backups.files[1];
            item->SetModTime(savedTime, true);
            if (itemDoc)
                MediaDocument::ReadMedia(itemDoc, item, true);
        }
        result = true;
    } catch (const CException&) {
        if (created && target) {
            CSketchDoc* doc = target->GetDocument();
            CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
            if (library)
                library->DeleteItem(target);
        }
        // Clearing the target keeps the closing block away from an item that was just deleted.
        target = nullptr;
        result = false;
    }
    if (result && target) {
        target->CacheSourceFileForXKS(path.GetString());
        // The samples are new (or, after a cancel, read back): the document
        // stores them at its next save.
        target->contentModified = true;
        target->xksContentModified = true;
        target->Update(CMediaElem::kUpdateContent);
    }
    return result;
}

} // namespace UImportFile
