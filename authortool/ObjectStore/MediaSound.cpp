/*
 * Holds a library sound as a record of format and counts, its sample bytes and, for compressed
 * sound, a second buffer with a decompressed cache. Record and bytes are stored apart: Serialize
 * or ReadXKS fills the record first, and the content readers then size their buffers from it, so
 * that order must hold. Archives and document folders share one content reader and one byte
 * layout. For the library, the code walks the pages' keyframes to count, replace or clear uses of
 * the sound. Previews go through a single channel shared by the sounds, and export settings are
 * saved for undo before they change.
 */
#include "ObjectStore/MediaSound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSoundCreator.h"
#include "History/Undo.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "ObjectStore/MediaText_p.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "XKS/XKSHandler.h"
#include "XKS/XKSIOFile.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

IMPLEMENT_SERIAL(CMediaSound, CMediaElem, 1)

namespace {

constexpr KsaSchemaVersion kMediaSoundSchemas[] = {{7, 5}, {8, 6}, {9, 7}, {10, 8}};

using mediatext::WithValues;

std::u16string Number(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return CString::FromUtf8(text).Str();
}

// Reads `size` bytes through `read` in steps, so that a size the content
// does not hold claims no more memory than the content has.
template <class Reader>
std::shared_ptr<CSampleBuffer> ReadSamples(Reader& read, uint64_t size)
{
    // The size comes from a stored record, so it is checked against the limit before anything is
    // allocated.
    if (size > CMediaSound::kMaxContentBytes)
        return nullptr;
    // The vector grows only as bytes really arrive: a size of 2.5 MiB is read as 1 MiB, 1 MiB and
    // 0.5 MiB. A short read gives null, so the caller never sees a partly filled buffer.
    std::vector<uint8_t> bytes;
    constexpr size_t kStep = 1 << 20;
    while (bytes.size() < size) {
        const size_t at = bytes.size();
        const size_t count = std::min<size_t>(kStep, static_cast<size_t>(size) - at);
        bytes.resize(at + count);
        if (read(bytes.data() + at, count) != count)
            return nullptr;
    }
    auto buffer = CSampleBuffer::Create(bytes.size());
    if (buffer && !bytes.empty())
        std::memcpy(buffer->Data(), bytes.data(), bytes.size());
    return buffer;
}

// Visits the keyframes two levels down, in layer order and then frame order. The next frame is
// fetched after the visit, so a visitor may change a frame but must not unlink it. A null page has
// no frames.
template <class Visit>
void ForEachKeyframe(CPicPage* page, Visit visit)
{
    if (!page)
        return;
    for (CPicObj* layer = page->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            if (frame->IsPicFrame())
                visit(static_cast<CPicFrame*>(frame));
}

// Tests the direct parent only; folders further up are not looked at.
bool InTrash(const CLibraryItem* item)
{
    return item->GetParentID() == kTrashFolderID;
}

// The scene pages and then the symbol pages (with or without those in the
// trash) of the document, each held while it is visited.
template <class Visit>
void ForEachDocumentPage(CDocumentModel* doc, bool withTrash, Visit visit)
{
    if (!doc)
        return;
    // The list is complete before the first visit, so a visitor's edits cannot disturb the walk
    // along the page chains.
    std::vector<CDocumentPage*> pages;
    for (CDocumentPage* page = doc->GetFirstPage(); page; page = page->GetNextPage())
        pages.push_back(page);
    // The trash test applies to symbol pages alone; scene pages are listed whatever `withTrash`
    // says.
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (withTrash || !InTrash(page))
            pages.push_back(page);
    for (CDocumentPage* page : pages) {
        page->AddRef();
        visit(page);
        page->Release();
    }
}

}  // namespace

const KsaSchemaTable CMediaSound::verArray = kMediaSoundSchemas;
// Holds one reference to the channel, taken in DoPlay and given back by the next DoPlay or by
// DoStopPlay. It may belong to another sound than the one asked, which is why IsPlaying compares.
CAuthorSoundChannel* CMediaSound::s_PreviewSoundChannel = nullptr;

CMediaSound::CMediaSound()
{
    sound.Init();
    cacheSound.Init();
}

// The preview is stopped while the record still has its buffer; FreeContents drops the buffer
// afterwards.
CMediaSound::~CMediaSound()
{
    DoStopPlay();
    FreeContents();
}

void CMediaSound::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCMediaSound(this);
}

void CMediaSound::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCMediaSound(this);
}

// ----- The record ------------------------------------------------------------------

void CMediaSound::Serialize(CArchive& ar)
{
    CMediaElem::Serialize(ar);
    if (ar.IsStoring()) {
        // The schema is chosen for the archive being written and stored first, since loading needs
        // it to know which fields follow. The order of the writes below is the stored layout and
        // must match the reads.
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema;
        ar << sound.format << sound.nSamples;
        ar << static_cast<int16_t>(exportOptions);
        // Documents of schema 7 know no Speech: the document's settings.
        const int32_t compression = schema == 7 && exportCompression == kSpeech ? -1 : exportCompression;
        ar << static_cast<int16_t>(compression);
        ar << sound.dataLen << static_cast<uint8_t>(useImportedMP3Quality ? 1 : 0);
        ar << cacheSound.format << cacheSound.nSamples;
        if (schema >= 9)
            ar << reservedText;
        if (schema >= 10)
            ar << reservedValue;
        return;
    }
    // Fields that the stored schema lacks are not touched, so they keep the values the object had
    // before loading.
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    if (schema == 2) {
        CString path;
        ar >> path;
        path.Replace(u'\\', u'/');
        m_sourcePath = path;
    }
    ar >> sound.format >> sound.nSamples;
    // Schemas up to 4 number the formats four lower than the record does: a stored 2 becomes 6.
    if (schema <= 4)
        sound.format = static_cast<uint16_t>(sound.format + 4);
    if (schema >= 4) {
        // Read through signed 16-bit variables so that a stored -1 (0xFFFF) comes back as -1 and
        // not as 65535.
        int16_t options = 0;
        int16_t compression = 0;
        ar >> options >> compression;
        exportOptions = options;
        exportCompression = compression;
    }
    if (schema >= 6) {
        uint8_t quality = 0;
        ar >> sound.dataLen >> quality;
        useImportedMP3Quality = quality != 0;
    }
    if (schema >= 7)
        ar >> cacheSound.format >> cacheSound.nSamples;
    if (schema == 9 || schema == 10)
        ar >> reservedText;
    if (schema == 10)
        ar >> reservedValue;
}

// ----- Content ---------------------------------------------------------------------

template <class Reader>
bool CMediaSound::ReadContent(Reader read, uint64_t available)
{
    // Frees the buffers but not the counts, which the size calculations below still need.
    FreeContents();
    const uint64_t size = sound.SizeBytes();
    const bool compressed = sound.Compressed();
    // Compressed content is laid out as samples, one marker byte, then the cache. With 1000 bytes
    // of samples and 200 of cache, at least 1201 bytes must be available; surplus bytes are
    // ignored.
    const uint64_t cacheSize = compressed ? cacheSound.SizeBytes() : 0;
    // The counts of the record must fit the content.
    if (size + (compressed ? 1 + cacheSize : 0) > available)
        return false;
    std::shared_ptr<CSampleBuffer> samples = ReadSamples(read, size);
    if (!samples)
        return false;
    std::shared_ptr<CSampleBuffer> cache;
    if (compressed) {
        // The marker must be present, but its value is not examined.
        uint8_t marker = 0;
        if (read(&marker, 1) != 1)
            return false;
        if (cacheSound.nSamples > 0) {
            cache = ReadSamples(read, cacheSize);
            if (!cache)
                return false;
        }
    }
    // The buffers are attached only after every read has succeeded, so a failure leaves the sound
    // without content and never with samples but no cache.
    sound.samples = std::move(samples);
    if (!compressed)
        sound.dataLen = static_cast<uint32_t>(size);
    cacheSound.samples = std::move(cache);
    return true;
}

void CMediaSound::SerializeContent(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (sound.Is16Bit())
            CAuthorSoundMix::theSoundMix()->FreeSound(&sound);
        // Writes no more than the buffer holds, even if the record claims more; without a buffer
        // nothing is written.
        const uint64_t size = std::min<uint64_t>(sound.SizeBytes(), sound.samples ? sound.samples->Size() : 0);
        if (size)
            ar.Write(sound.Data(), static_cast<size_t>(size));
        // The marker is written even when there is no cache, because the reader expects it after
        // any compressed samples.
        if (sound.Compressed()) {
            ar << uint8_t{1};
            const uint64_t cacheSize =
                std::min<uint64_t>(cacheSound.SizeBytes(), cacheSound.samples ? cacheSound.samples->Size() : 0);
            if (cacheSize)
                ar.Write(cacheSound.Data(), static_cast<size_t>(cacheSize));
        }
        return;
    }
    auto read = [&](uint8_t* buffer, size_t count) { return ar.Read(buffer, count); };
    // The content is the whole stream: its length bounds what the record
    // may claim.
    const uint64_t available = ar.GetFile() ? ar.GetFile()->GetLength() : UINT64_MAX;
    // The archive route reports bad content by exception, whereas ReadXKSContent returns false for
    // the same failure.
    if (!ReadContent(read, available))
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
}

// Recognises compressed content by its exact length and marks the format to match. With a dataLen
// of 5000 and a cache of 300 bytes, only a file of 5301 bytes qualifies. It has to run before
// ReadXKSContent, which decides from the format whether a marker and cache follow.
void CMediaSound::PrepareToSerializeXKSContent(CXksIoFile& file)
{
    if (file.IsOpen() && uint64_t{file.GetSize()} == uint64_t{sound.dataLen} + cacheSound.SizeBytes() + 1)
        sound.format = static_cast<uint16_t>(sound.format | soundformat::kMP3);
}

bool CMediaSound::ReadXKSContent(CXksIoFile& file)
{
    auto read = [&](uint8_t* buffer, size_t count) {
        return static_cast<size_t>(file.Read(buffer, static_cast<unsigned>(count)));
    };
    return ReadContent(read, file.GetSize());
}

bool CMediaSound::WriteXKSContent(CXksIoFile& file)
{
    // The sample buffer is used below without a null check, so this test has to come first.
    if (!Loaded())
        return false;
    if (sound.Is16Bit())
        CAuthorSoundMix::theSoundMix()->FreeSound(&sound);
    const uint64_t size = std::min<uint64_t>(sound.SizeBytes(), sound.samples->Size());
    if (size && !file.Write(sound.Data(), static_cast<unsigned>(size)))
        return false;
    if (sound.Compressed()) {
        const uint8_t marker = 1;
        if (!file.Write(&marker, 1))
            return false;
        const uint64_t cacheSize =
            std::min<uint64_t>(cacheSound.SizeBytes(), cacheSound.samples ? cacheSound.samples->Size() : 0);
        if (cacheSize && !file.Write(cacheSound.Data(), static_cast<unsigned>(cacheSize)))
            return false;
    }
    return true;
}

// Replaces the content with `given`, or with a new buffer sized from the record; format and counts
// must therefore be set beforehand. A given buffer leaves dataLen as it is, while a new one sets
// it to the allocated size.
bool CMediaSound::NewBuffer(std::shared_ptr<CSampleBuffer> given)
{
    FreeContents();
    ++useCount;
    if (given) {
        sound.samples = std::move(given);
    } else {
        const uint64_t size = sound.SizeBytes();
        sound.samples = size <= kMaxContentBytes ? CSampleBuffer::Create(static_cast<size_t>(size)) : nullptr;
        sound.dataLen = static_cast<uint32_t>(size);
    }
    // A record that counts cache samples gets a cache buffer too. If that cannot be made, the main
    // buffer is dropped as well, so the call yields both or fails with neither.
    if (sound.samples && cacheSound.nSamples > 0) {
        const uint64_t size = cacheSound.SizeBytes();
        cacheSound.samples = size <= kMaxContentBytes ? CSampleBuffer::Create(static_cast<size_t>(size)) : nullptr;
        if (!cacheSound.samples)
            sound.samples.reset();
    }
    if (!sound.samples) {
        FreeContents();
        return false;
    }
    return true;
}

// Drops the buffers and leaves formats and counts in place, which ReadContent and NewBuffer rely
// on. The mixer is told first, while the record still points at its samples.
void CMediaSound::FreeContents()
{
    for (CAuthorSound* record : {&sound, &cacheSound}) {
        if (record->samples) {
            CAuthorSoundMix::theSoundMix()->FreeSound(record);
            record->samples.reset();
        }
    }
}

// Decompresses the sound block by block into a plain, reduced copy. The result is built in a local
// record and replaces cacheSound only at the end, so an early return or a cancel leaves the
// previous cache as it was.
void CMediaSound::BuildCache()
{
    const CAuthorSound source = sound;
    CAuthorSound cache;
    cache.Init();
    cache.format = source.Stereo() ? 1 : 0;
    // Scales the count by the difference of the two rate shifts. With a source shift of 1 and a
    // cache shift of 3, 8000 samples become 2000. The 64-bit step keeps the left shift from
    // overflowing.
    cache.nSamples = static_cast<uint32_t>((uint64_t{source.nSamples} << source.RateShift()) >> cache.RateShift());
    // Eight bytes more than the samples need.
    const uint64_t size = uint64_t{cache.nSamples} * static_cast<uint64_t>(cache.NChannels()) + 8;
    std::shared_ptr<CSampleBuffer> buffer =
        size <= kMaxContentBytes ? CSampleBuffer::Create(static_cast<size_t>(size)) : nullptr;
    std::unique_ptr<CAuthorDecompressor> decompressor = CreateAuthorDecompressor(source.CompressFormat());
    if (!buffer || !decompressor || !decompressor->Setup(&source, true))
        return;

    std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress;
    // While a document folder is being processed no indicator is shown, and so the work cannot be
    // cancelled here.
    if (!g_processingXKSFile) {
        progress = kestoprocore::ui::ProgressIndicator::GetCurrentInstance();
        if (!progress)
            progress = kestoprocore::ui::GetProgressIndicator(std::u16string(), 39);
        if (progress)
            progress->ShowWindowNow();
    }
    const uint16_t fromFormat = source.format & 0x0F;
    const uint16_t toFormat = cache.format & 0x0F;
    // 1024 blocks of 16-bit stereo: 4096 bytes.
    int16_t block[2048];
    size_t offset = 0;
    uint64_t counter = 0;
    for (int64_t remaining = source.nSamples; remaining > 0; remaining -= 1024) {
        decompressor->Decompress(block, 1024);
        // The count is shifted up from the source's rate and rounded down to a multiple of 8. At
        // shift 0, a last pass with 500 samples left converts 496.
        const int n = (static_cast<int>(std::min<int64_t>(1024, remaining)) << source.RateShift()) & ~7;
        ConvertSound(fromFormat, toFormat, block, n);
        const size_t bytes = static_cast<size_t>(n >> cache.RateShift()) * static_cast<size_t>(cache.BytesPerBlock());
        // Clamps the copy to the room left in the buffer; once the offset reaches the end, the
        // result is 0 and nothing more is copied.
        const size_t fits = std::min(bytes, buffer->Size() - std::min(offset, buffer->Size()));
        std::memcpy(buffer->Data() + offset, block, fits);
        offset += fits;
        // 1024 samples times 100, so dividing by the sample count gives a percentage: with 10240
        // samples, five passes give 512000 / 10240 = 50.
        counter += 102400;
        if (progress) {
            progress->SetPos(static_cast<int>(counter / std::max<uint64_t>(source.nSamples, 1)));
            if (progress->CheckCancelButton())
                AfxThrowUserCanceledException();
        }
    }
    cache.samples = std::move(buffer);
    cacheSound = cache;
}

// ----- The library's questions ---------------------------------------------------

bool CMediaSound::Equal(CMediaElem* other)
{
    if (!other || !other->IsMediaSound())
        return false;
    auto* that = static_cast<CMediaSound*>(other);
    // The cheap comparisons come first, so sounds that differ in name, format or length are told
    // apart without touching their content.
    if (that->GetLabel() != GetLabel() || that->sound.format != sound.format ||
        that->sound.nSamples != sound.nSamples)
        return false;
    // Both items are referenced while their buffers are compared, and each return path must
    // release what it has taken.
    AddRef();
    if (!Loaded()) {
        Release();
        return false;
    }
    that->AddRef();
    bool equal = false;
    if (that->Loaded()) {
        const uint64_t size = sound.SizeBytes();
        // The size comes from this record, so both buffers are checked to hold that much before
        // the bytes are compared.
        equal = size <= sound.samples->Size() && size <= that->sound.samples->Size() &&
                (size == 0 || std::memcmp(sound.Data(), that->sound.Data(), static_cast<size_t>(size)) == 0);
    } else {
        // When the other sound has no content to compare, it counts as equal only if ID,
        // modification time and source path all agree.
        CString path;
        CString otherPath;
        GetSourceFilePath(path);
        that->GetSourceFilePath(otherPath);
        equal = that->GetID() == GetID() && that->GetModTime() == GetModTime() && path == otherPath;
    }
    that->Release();
    Release();
    return equal;
}

void CMediaSound::PreLoadInstances()
{
    AddRef();
    Release();
}

void CMediaSound::GetKindForLibrary(CString& kind, bool literal)
{
    kind = literal ? CString(u"Sound") : CString(LoadLocalizedText("$$$/IDS_SYMCTRL_SOUND=Sound"));
}

CPicObj* CMediaSound::MakePicObj()
{
    auto* object = new CPicSoundCreator;
    object->SetSound(this);
    return object;
}

// The document's frame rate is a 16.16 fixed-point number, hence the division by 65536. 88200
// samples at 44100 Hz last 2 seconds; at 24 frames per second (1572864) that gives 48. Fractions
// of a frame are cut off. Without a document the answer is 1.
int CMediaSound::GetFrameLength()
{
    CDocumentModel* doc = GetDocModel();
    if (!doc)
        return 1;
    const int rate = sound.Rate();
    const double seconds = rate > 0 ? static_cast<double>(sound.nSamples) / rate : 0.0;
    return static_cast<int>(static_cast<double>(doc->GetFrameRate()) * seconds / 65536.0);
}

void CMediaSound::FormatSoundString(CString* out, int kHz, bool stereo, int bits, double seconds, double kilobytes)
{
    if (!out)
        return;
    *out = CString(WithValues("$$$/IDS_SOUND_FORMAT=@0 kHz @1 @2 @3 @4 @5 @6 kB",
                              {CString::FromUtf8(std::to_string(kHz)).Str(),
                               stereo ? LoadLocalizedText("$$$/IDS_STEREO=Stereo")
                                      : LoadLocalizedText("$$$/IDS_MONO=Mono"),
                               CString::FromUtf8(std::to_string(bits)).Str(),
                               LoadLocalizedText("$$$/IDS_SOUNDBITDEPTH=Bit"), Number("%.1f", seconds),
                               LoadLocalizedText("$$$/IDS_SECONDS_STRING=s"), Number("%.1f", kilobytes)}));
}

// Whole kHz and units of 1000 bytes are shown: two seconds of uncompressed 16-bit stereo at 44100
// Hz read as 44 kHz, 2.0 s and 352.8 kB.
void CMediaSound::GetSourceFileFormat(CString& text)
{
    FormatSoundString(&text, sound.Rate() / 1000, sound.Stereo(), sound.BitsPerSample(),
                      static_cast<double>(sound.GetDuration44()) / 44100.0,
                      static_cast<double>(sound.SizeBytes()) / 1000.0);
}

void CMediaSound::InitSourceFileInfo(const CString& path, bool rename)
{
    SetFullPathName(path.Str().c_str(), rename);
    // If the file's status cannot be read, the path is still set and the earlier modification time
    // stays.
    CFileStatus status;
    if (CFile::GetStatus(path.Str().c_str(), status))
        SetModTime(status.m_mtime, true);
}

void CMediaSound::Delete()
{
    CLibraryItem::Delete();
}

void CMediaSound::CreateSound(CDocumentModel* doc, const CAuthorSound* from)
{
    FreeContents();
    Create(doc, true);
    // A label that is already set is kept. The default one uses mediaNumber, so it is made after
    // Create.
    if (GetLabel().IsEmpty())
        SetLabel(WithValues("$$$/IDS_SOUND_PAGE_SELECT55=Sound @0", {CString::FromUtf8(std::to_string(mediaNumber)).Str()})
                     .c_str());
    if (from)
        sound = *from;
}

// Number 0 stands for no sound. Sounds in the trash are passed over, and the first match in the
// media chain wins.
CMediaSound* CMediaSound::FindSound(CDocumentModel* doc, uint16_t number)
{
    if (!doc || number == 0)
        return nullptr;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (item->IsMediaSound() && item->mediaNumber == number && !InTrash(item))
            return static_cast<CMediaSound*>(item);
    return nullptr;
}

// Names are compared without regard to case; if several sounds share a name, the first one in the
// chain is returned.
CMediaSound* CMediaSound::FindSound(CDocumentModel* doc, const char16_t* name)
{
    if (!doc || !name)
        return nullptr;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (item->IsMediaSound() && !InTrash(item) && item->GetLabel().CompareNoCase(name) == 0)
            return static_cast<CMediaSound*>(item);
    return nullptr;
}

// ----- Keyframes ----------------------------------------------------------------------

int CMediaSound::GetUsageCountOnAllFrames(CPicPage* page) const
{
    CDocumentPage* owner = page ? page->OwnerPage() : nullptr;
    if (!owner || InTrash(owner))
        return 0;
    int count = 0;
    ForEachKeyframe(page, [&](CPicFrame* frame) {
        if (frame->GetSound() == this)
            ++count;
    });
    return count;
}

void CMediaSound::ReplaceReferencesOnAllFrames(CPicPage* page, CMediaSound* other)
{
    CDocumentPage* owner = page ? page->OwnerPage() : nullptr;
    if (!owner || !other)
        return;
    // Each changed keyframe becomes a library step of its own on the page that owns it; frames
    // with other sounds open no transaction.
    ForEachKeyframe(page, [&](CPicFrame* frame) {
        if (frame->GetSound() != this)
            return;
        TransactionBlock block(owner);
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyLibrary));
        frame->SetSound(other);
        block.EndTransaction();
    });
}

void CMediaSound::DeleteReferencesFromAllFrames(CPicPage* page, bool undoable)
{
    CDocumentPage* owner = page ? page->OwnerPage() : nullptr;
    if (!owner)
        return;
    ForEachKeyframe(page, [&](CPicFrame* frame) {
        if (frame->GetSound() != this)
            return;
        // Without undo the change is made directly, so the page's library date has to be brought
        // up to date by hand.
        if (!undoable) {
            frame->SetSound(nullptr);
            owner->SetModDateForLibrary(CTime::GetCurrentTime());
            return;
        }
        TransactionBlock block(owner);
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyLibrary));
        frame->SetSound(nullptr);
        block.EndTransaction();
    });
}

int CMediaSound::GetUsageForLibrary() const
{
    int count = 0;
    ForEachDocumentPage(GetDocModel(), false, [&](CDocumentPage* page) {
        count += GetUsageCountOnAllFrames(page->GetContent());
    });
    return count;
}

// Acts only on another sound: null, other kinds of item and the sound itself are ignored. Symbols
// in the trash are skipped and keep referring to this sound.
void CMediaSound::ReplaceInstances(CLibraryItem* other)
{
    auto* media = dynamic_cast<CMediaElem*>(other);
    if (!media || !media->IsMediaSound() || media == this)
        return;
    auto* to = static_cast<CMediaSound*>(media);
    ForEachDocumentPage(GetDocModel(), false,
                        [&](CDocumentPage* page) { ReplaceReferencesOnAllFrames(page->GetContent(), to); });
}

// Unlike counting and replacing, this includes symbols in the trash, so their frames do not keep
// pointing at the sound either.
void CMediaSound::DeleteInstances(bool undoable)
{
    ForEachDocumentPage(GetDocModel(), true,
                        [&](CDocumentPage* page) { DeleteReferencesFromAllFrames(page->GetContent(), undoable); });
}

// Walks the whole tree below the object, children first. Frames using this sound are redrawn, and
// lose the sound first if the flags say it is gone.
void CMediaSound::UpdateObj(CPicObj* object, int flags)
{
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        UpdateObj(child, flags);
    if (!object->IsPicFrame())
        return;
    auto* frame = static_cast<CPicFrame*>(object);
    if (frame->GetSound() != this)
        return;
    if (flags & kUpdateGone)
        frame->SetSound(nullptr);
    frame->Invalidate(CPicObj::kInvalidateSelf);
    frame->InvalidateFlag(2);
}

// ----- Preview ----------------------------------------------------------------------

void CMediaSound::DoPlay()
{
    // Whatever was previewed before is let go first, even if it was another sound and even if this
    // one turns out to have no content.
    if (s_PreviewSoundChannel) {
        s_PreviewSoundChannel->Release();
        s_PreviewSoundChannel = nullptr;
    }
    if (!Loaded())
        return;
    auto* channel = new CAuthorSoundChannel;
    channel->AddRef();
    s_PreviewSoundChannel = channel;
    channel->SetSound(sound);
    CAuthorSoundMix::theSoundMix()->AddSound(channel, 10);
}

bool CMediaSound::IsPlaying() const
{
    return s_PreviewSoundChannel && s_PreviewSoundChannel->IsPlaying() &&
           s_PreviewSoundChannel->SoundCompare(&sound);
}

void CMediaSound::DoStopPlay()
{
    // Does nothing when another sound is being previewed, so destroying one item does not silence
    // another. A channel that has played to its end also fails this test and stays held until the
    // next DoPlay.
    if (!IsPlaying())
        return;
    s_PreviewSoundChannel->Stop();
    s_PreviewSoundChannel->Release();
    s_PreviewSoundChannel = nullptr;
}

// ----- Undo ---------------------------------------------------------------------------

void CMediaSound::SaveUndo()
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (open && !CUndoTransaction::m_undoDisabled && m_soundUndoId != CUndoTransaction::theUndoId) {
        m_soundUndoId = CUndoTransaction::theUndoId;
        open->AddItem(new CMediaSoundUndoItem(this));
    }
    CMediaElem::SaveUndo();
}

CMediaSoundUndoItem::CMediaSoundUndoItem(CMediaSound* item)
    : m_item(item),
      m_exportOptions(item->exportOptions),
      m_exportCompression(item->exportCompression),
      m_useImportedMP3Quality(item->useImportedMP3Quality)
{
}

// Saves the current settings before putting the old ones back, so that the undo can itself be
// undone.
void CMediaSoundUndoItem::Apply()
{
    m_item->SaveUndo();
    m_item->exportOptions = m_exportOptions;
    m_item->exportCompression = m_exportCompression;
    m_item->useImportedMP3Quality = m_useImportedMP3Quality;
}

// ----- The document folder ------------------------------------------------------------

bool CMediaSound::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    std::string dataHref;
    GetCachedXksMediaFilenameHref(dataHref);
    std::string libraryStorage;
    const char* libraryHref = GetXksLibraryPathHref(libraryStorage);

    bool ok = true;
    try {
        // The media files are written before the element that refers to them. If no source copy
        // was written, the element carries an empty library reference.
        ok = WriteCachedXksMediaFileToXKS(file, dataHref.c_str());
        if (!CopyCachedXksSourceFileToXKS(file, libraryHref, false))
            libraryHref = "";
    } catch (const CException&) {
        // A failed file does not stop the element from being written; the failure is only
        // remembered for the return value.
        ok = false;
    }
    Flush(true);

    try {
        CString path;
        // The throws in this block are plain jumps to the catch below, which turns any failure
        // into false.
        if (!GetLibraryPath(path))
            throw 1;
        CXKSMediaRecord record;
        record.path = path.ToUtf8();
        // The record holds a bare pointer into record.path, so that string must not change or go
        // away until the handler has been called.
        record.record.m_path = record.path.c_str();
        record.record.m_flag4 = true;
        SetLinkageForXKSMediaItem(record);
        CPicObj::CheckXKSResult(handler->startDOMSoundItem(
            record.record, libraryHref, dataHref.c_str(), "", wadr::CXKSoundFormatType(sound.format & 0x0F),
            static_cast<int>(sound.nSamples), exportOptions < 0 ? -1 : (exportOptions & 0x0F), exportCompression,
            static_cast<int>(sound.dataLen), useImportedMP3Quality, wadr::CXKSoundFormatType(cacheSound.format & 0x0F),
            static_cast<int>(cacheSound.nSamples), false, wadr::CXKDOMSoundItemCompressionFormat(0),
            wadr::CXKDOMSoundItemOrigCompressionFormat(0)));
        // Written between the start and end calls so that the persistent data lands inside the
        // sound's element.
        if (CPersistentData* data = CLibraryItem::GetPersistentData(); data && !data->WriteXKS(handler))
            throw 1;
        CPicObj::CheckXKSResult(handler->endDOMSoundItem());
    } catch (...) {
        return false;
    }
    return ok;
}

bool CMediaSound::ReadXKS(const wadr::CXKSDOMMediaItem& record, const char* libraryHref, const char* /*dataHref*/,
                          const char* /*unused*/, wadr::CXKSoundFormatType format, int sampleCount, int options,
                          int compression, int dataLength, bool importedQuality, wadr::CXKSoundFormatType cacheFormat,
                          int cacheSampleCount, bool /*unusedFlag*/, bool keepFormat)
{
    // Fills in the record only; the sample bytes are read later by ReadXKSContent from the counts
    // set here.
    GetLinkageForXKSMediaItem(record);
    // With keepFormat, the format, counts and compression settings already in the object stay.
    // Linkage, export options, the source copy's stamp and the library reference are taken from
    // the element in either case.
    if (!keepFormat) {
        const int f = static_cast<int>(format);
        // The format must fit in four bits, as WriteXKS masks it; a value outside 0 to 15 becomes
        // 0.
        sound.format = static_cast<uint16_t>(f < 0 || f > 15 ? 0 : f);
        sound.nSamples = static_cast<uint32_t>(sampleCount);
        exportCompression = compression;
        sound.dataLen = static_cast<uint32_t>(dataLength);
        useImportedMP3Quality = importedQuality;
        const int c = static_cast<int>(cacheFormat);
        cacheSound.format = static_cast<uint16_t>(c < 1 || c > 15 ? 0 : c);
        cacheSound.nSamples = static_cast<uint32_t>(cacheSampleCount);
    }
    // Any negative value becomes -1 and anything above 15 becomes 0: -7 gives -1, 9 stays 9 and 16
    // gives 0.
    exportOptions = options < 0 ? -1 : options > 15 ? 0 : options;
    assetModStamp = static_cast<uint32_t>(record.m_mediaValue3);
    assetSize = static_cast<uint32_t>(record.m_mediaValue4);
    SetSavedXksLibraryPathAsHref(libraryHref);
    return true;
}

// ----- Publish profiles' audio settings -----------------------------------------------

void CQTAudioSettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // An empty block is stored: a length of 0 with no bytes after it.
        ar << int32_t{0};
        return;
    }
    int32_t length = 0;
    ar >> length;
    // A negative length would skip the loop and leave the archive at a meaningless position, so it
    // is refused.
    if (length < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    uint8_t skipped[256];
    // The block is read and discarded in pieces so that the archive ends up just behind it: 600
    // bytes go as 256, 256 and 88. A block shorter than its length raises an end-of-file
    // exception.
    for (int32_t left = length; left > 0;) {
        const size_t count = static_cast<size_t>(std::min<int32_t>(left, int32_t{256}));
        if (ar.Read(skipped, count) != count)
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
        left -= static_cast<int32_t>(count);
    }
}
