/*
 * Keeps an embedded video as two lists of timed nodes, one for frames and one for audio, each over
 * one growing byte buffer, and moves it to and from two stored forms. Attach appends nodes and
 * LinkTo finds the one at a given time; InitializeSound derives m_sound from the audio list and
 * has to run again after that list changes. The archive and the content file share one templated
 * value layer, whose lasting ok flag lets a run of reads be checked once. Loading clears the
 * lists, fills and checks them, then rebuilds sound and poster. Library actions reach the stage
 * through the instances that point to the item.
 */
#include "ObjectStore/MediaVideoStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <system_error>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaInstances_p.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/MediaText_p.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVideoStream.h"
#include "VideoPlayers/VideoPlayers.h"
#include "ObjectStore/WizardDataCollection.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "XKS/XKSHandler.h"
#include "XKS/XKSIOFile.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "playerengine/AuthorSound.h"
#include "playerengine/Bitmap.h"

IMPLEMENT_SERIAL(CMediaVideoStream, CMediaElem, 1)

namespace {

// Pairs of schema and document version. The device video fields are written from the schema paired
// with 8 onwards, which is why the archive reader looks for them at schema 3.
constexpr KsaSchemaVersion kVideoStreamSchemas[] = {{1, 5}, {2, 6}, {3, 8}};
constexpr uint8_t kContentVersion = 3;
// Bytes claimed at a time while reading data whose size comes from a file.
constexpr size_t kReadStep = size_t{1} << 20;

bool VideoItemInTrash(const CLibraryItem* item)
{
    return item->GetParentID() == kTrashFolderID;
}

// Raw little-endian values over an archive or a content file. `ok` turns
// false at the first failed read or write; later calls do nothing.
template <class Raw>
class ValueIO
{
public:
    explicit ValueIO(Raw raw) : m_raw(raw) {}
    bool ok = true;

    bool Put(const void* bytes, size_t count)
    {
        // A count of zero succeeds without reaching the raw layer, so the null pointer of an empty
        // buffer may be passed.
        if (ok && count)
            ok = m_raw.Write(bytes, count);
        return ok;
    }
    bool Get(void* bytes, size_t count)
    {
        if (ok && count)
            ok = m_raw.Read(bytes, count);
        return ok;
    }
    template <class T>
    bool PutValue(T value)
    {
        // The value goes out in memory order, which gives the little-endian form on a
        // little-endian machine.
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        return Put(bytes, sizeof(T));
    }
    template <class T>
    bool GetValue(T& value)
    {
        // After a failed read the caller's value stays as it was, so a run of reads leaves the
        // remaining fields with their earlier contents.
        uint8_t bytes[sizeof(T)];
        if (!Get(bytes, sizeof(T)))
            return false;
        std::memcpy(&value, bytes, sizeof(T));
        return true;
    }
    // `size` bytes read a step at a time, so that a size the file does not
    // hold claims no more memory than the file has.
    bool GetBlock(std::vector<uint8_t>& out, uint64_t size, uint64_t limit)
    {
        out.clear();
        if (!ok || size > limit)
            return ok = false;
        // A block of 2.5 MiB is claimed as 1, 1 and 0.5 MiB. When a step fails, out keeps what was
        // claimed so far, so the caller has to look at the result before using it.
        while (out.size() < size) {
            const size_t at = out.size();
            const size_t count = static_cast<size_t>(std::min<uint64_t>(kReadStep, size - at));
            out.resize(at + count);
            if (!Get(out.data() + at, count))
                return false;
        }
        return true;
    }

private:
    Raw m_raw;
};

struct ArchiveRaw
{
    CArchive* ar;
    bool Write(const void* bytes, size_t count)
    {
        // A store counts as done once the call returns, so writing to an archive never turns ok
        // false.
        ar->Write(bytes, count);
        return true;
    }
    bool Read(void* bytes, size_t count) { return ar->Read(bytes, count) == count; }
};

struct ContentRaw
{
    CXksIoFile* file;
    bool Write(const void* bytes, size_t count)
    {
        // The file takes its counts as unsigned; a larger count is refused instead of being cut to
        // its low bits.
        return count <= std::numeric_limits<unsigned>::max() && file->Write(bytes, static_cast<unsigned>(count));
    }
    bool Read(void* bytes, size_t count)
    {
        return count <= std::numeric_limits<unsigned>::max() &&
               file->Read(bytes, static_cast<unsigned>(count)) == count;
    }
};

// The string form of the content file: FF, FFFE, then the length in code
// units (a byte below FF, else FF and a word below FFFE, else FF FFFF and a
// dword) and the UTF-16 units.
template <class IO>
bool PutWideString(IO& io, const CString& text)
{
    // A text of 5 units gives the bytes FF FE FF 05 and 10 bytes of units; one of 300 units gives
    // FF FE FF FF 2C 01 and 600 bytes.
    const std::u16string& units = text.Str();
    io.template PutValue<uint8_t>(0xFF);
    io.template PutValue<uint16_t>(0xFFFE);
    const size_t length = units.size();
    if (length < 0xFF) {
        io.template PutValue<uint8_t>(static_cast<uint8_t>(length));
    } else {
        io.template PutValue<uint8_t>(0xFF);
        // A length of exactly FFFE already takes the dword form, so the word written here is never
        // FFFE or FFFF.
        if (length < 0xFFFE) {
            io.template PutValue<uint16_t>(static_cast<uint16_t>(length));
        } else {
            io.template PutValue<uint16_t>(0xFFFF);
            io.template PutValue<uint32_t>(static_cast<uint32_t>(length));
        }
    }
    for (char16_t unit : units)
        io.template PutValue<uint16_t>(static_cast<uint16_t>(unit));
    return io.ok;
}

// Reads either string form: with the UTF-16 marker as written above, or
// without it a length (byte, word, dword, qword) followed by UTF-8 bytes.
template <class IO>
bool GetAnyString(IO& io, CString& text, uint64_t limit)
{
    text.Empty();
    bool wide = false;
    uint64_t length = 0;
    uint8_t first = 0;
    if (!io.GetValue(first))
        return false;
    if (first == 0xFF) {
        uint16_t word = 0;
        if (!io.GetValue(word))
            return false;
        // At this place FFFE is a marker and not a length: it switches to UTF-16 and a new length
        // follows. Any other word belongs to the UTF-8 form and is either the length itself or, as
        // FFFF, the step to a dword.
        if (word == 0xFFFE) {
            wide = true;
            uint8_t byte = 0;
            if (!io.GetValue(byte))
                return false;
            length = byte;
            if (byte == 0xFF) {
                uint16_t w = 0;
                if (!io.GetValue(w))
                    return false;
                length = w;
                if (w == 0xFFFF) {
                    uint32_t d = 0;
                    if (!io.GetValue(d))
                        return false;
                    length = d;
                }
            }
        } else {
            length = word;
            if (word == 0xFFFF) {
                uint32_t d = 0;
                if (!io.GetValue(d))
                    return false;
                length = d;
                if (d == 0xFFFFFFFF) {
                    uint64_t q = 0;
                    if (!io.GetValue(q))
                        return false;
                    length = q;
                }
            }
        }
    } else {
        length = first;
    }
    // The limit is divided instead of the length multiplied, so that no length read can wrap. With
    // a limit of 1001 bytes a UTF-16 text may have up to 500 units.
    if (length > limit / (wide ? 2 : 1))
        return io.ok = false;
    std::vector<uint8_t> bytes;
    if (!io.GetBlock(bytes, length * (wide ? 2 : 1), limit))
        return false;
    if (wide) {
        std::u16string units(static_cast<size_t>(length), u'\0');
        // Units are put together low byte first whatever the machine's byte order: 41 00 gives
        // 0041.
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        text = CString(units);
    } else {
        text = CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    return true;
}

}  // namespace

const KsaSchemaTable CMediaVideoStream::verArray = kVideoStreamSchemas;

CMediaVideoStream::CMediaVideoStream() : CMediaVideoStream(kScriptVideo) {}

CMediaVideoStream::CMediaVideoStream(uint32_t type)
    : mediaType(type),
      m_missingSource(LoadLocalizedText("$$$/IDS_NO_SRC_VIDEO=Source video not supplied"))
{
}

CMediaVideoStream::~CMediaVideoStream()
{
    // The mix is told to free the sound while the record still exists; m_sound destroys it only
    // after this body.
    if (m_sound)
        CAuthorSoundMix::theSoundMix()->FreeSound(m_sound.get());
}

void CMediaVideoStream::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCMediaVideoStream(this);
}

void CMediaVideoStream::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCMediaVideoStream(this);
}

// ----- The frame store ------------------------------------------------------------

bool CMediaVideoStream::Attach(nodeType list, const void* data, int32_t length, int32_t duration, uint32_t flags)
{
    // Negative values are refused before the list is touched. Null data or a zero length still
    // adds a node, which then takes up time but no bytes.
    if (length < 0 || duration < 0)
        return false;
    List& l = m_lists[list];
    const bool withData = data && length;
    // Summed in 64 bits, because used plus length can pass the range of the 32-bit fields.
    if (withData && uint64_t{l.used} + static_cast<uint64_t>(length) > l.capacity) {
        const uint64_t needed = uint64_t{l.used} + static_cast<uint64_t>(length);
        uint64_t capacity = l.capacity;
        while (capacity < needed)
            capacity = capacity == 0 ? kFirstCapacity : capacity + capacity / 4;
        std::unique_ptr<uint8_t[]> grown;
        // The bytes needed are held against the cap, not the rounded-up capacity, so the last
        // growth is trimmed to kMaxBufferBytes instead of being refused.
        if (needed <= kMaxBufferBytes) {
            capacity = std::min<uint64_t>(capacity, kMaxBufferBytes);
            grown.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
        }
        // Too much data or too little memory empties both lists, not just this one. A false result
        // for a negative length or duration, by contrast, leaves them as they were.
        if (!grown) {
            ClearMedia();
            return false;
        }
        if (l.used)
            std::memcpy(grown.get(), l.bytes.get(), l.used);
        l.bytes = std::move(grown);
        l.capacity = static_cast<uint32_t>(capacity);
    }
    Node node;
    // Nodes lie back to back: after nodes of 100 and 50 bytes the next offset is 150, which is
    // also the used size. ListIsSound checks stored lists for the same rule.
    if (!l.nodes.empty())
        node.offset = l.nodes.back().offset + static_cast<uint32_t>(l.nodes.back().length);
    node.length = withData ? length : 0;
    node.duration = duration;
    node.flags = flags;
    if (withData && l.bytes) {
        std::memcpy(l.bytes.get() + node.offset, data, static_cast<size_t>(length));
        l.used += static_cast<uint32_t>(length);
    }
    l.nodes.push_back(node);
    return true;
}

bool CMediaVideoStream::LinkTo(nodeType list, const uint8_t** data, int32_t* bytesPerUnit, int32_t time,
                               uint32_t* flags) const
{
    // A fresh cursor for each call, so nothing is remembered and the walk starts again each time.
    // Callers that move forward in time do better with the overload that keeps a cursor.
    ListCursor cursor;
    return LinkTo(list, data, bytesPerUnit, time, flags, cursor);
}

bool CMediaVideoStream::LinkTo(nodeType list, const uint8_t** data, int32_t* bytesPerUnit, int32_t time,
                               uint32_t* flags, ListCursor& cursor) const
{
    if (time < 0)
        return false;
    const List& l = m_lists[list];
    // The walk only goes forward, so an earlier time, or an index beyond a list that has become
    // shorter, starts over at the first node. The steps counted so far are carried along.
    if (cursor.index > l.nodes.size() || time < cursor.start)
        cursor = ListCursor{0, 0, cursor.steps};
    for (; cursor.index < l.nodes.size(); ++cursor.index, ++cursor.steps) {
        const Node& node = l.nodes[cursor.index];
        // A node without duration covers no time and can't be the answer; passing it also keeps
        // zero out of the divisions below.
        if (node.duration <= 0)
            continue;
        const int64_t start = cursor.start;
        const int64_t end = start + node.duration;
        if (end > time) {
            // A node stands for `duration` units of equal size. One of 1000 bytes over 10 units,
            // asked for the unit 3 after its start, gives 100 bytes a unit and a pointer 300 bytes
            // into the node. With fewer bytes than units the size is 0 and the pointer null, yet
            // the node still counts as found.
            const int32_t perUnit = node.length / node.duration;
            if (bytesPerUnit)
                *bytesPerUnit = perUnit;
            if (data) {
                *data = perUnit == 0 || !l.bytes
                            ? nullptr
                            : l.bytes.get() + node.offset +
                                  int64_t{node.length} * (int64_t{time} - start) / node.duration;
            }
            if (flags)
                *flags = node.flags;
            return true;
        }
        // Moved on before the loop raises the index, so that index and start time stay a pair and
        // a later call can resume from them.
        cursor.start = end;
    }
    return false;
}

int32_t CMediaVideoStream::CountFrames(nodeType list) const
{
    // Each node counts as many frames as its duration. The 64-bit sum is clamped at the end, so a
    // very long list reports the int32 maximum instead of wrapping.
    int64_t sum = 0;
    for (const Node& node : m_lists[list].nodes)
        sum += node.duration;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

void CMediaVideoStream::ClearMedia()
{
    // m_sound has its own copy of the audio bytes and is left alone here; it changes only when
    // InitializeSound or FreeContents runs.
    for (List& l : m_lists)
        l = List{};
}

void CMediaVideoStream::ClearAudio()
{
    // With the list empty, InitializeSound takes its branch without audio, which frees and drops
    // m_sound.
    m_lists[kAudioList] = List{};
    InitializeSound();
}

void CMediaVideoStream::FreeContents()
{
    if (m_sound) {
        CAuthorSoundMix::theSoundMix()->FreeSound(m_sound.get());
        m_sound.reset();
    }
    ClearMedia();
}

const CMediaVideoStream::Node* CMediaVideoStream::FirstTimedNode(nodeType list) const
{
    for (const Node& node : m_lists[list].nodes)
        if (node.duration > 0)
            return &node;
    return nullptr;
}

bool CMediaVideoStream::ListIsSound(nodeType list) const
{
    // Repeats the running sums that Attach builds, because LinkTo forms pointers from the nodes
    // without a check of its own. Nodes (offset 0, length 100) and (100, 50) pass when at least
    // 150 bytes are used; a second offset of 90 fails. Bytes left over behind the last node are
    // accepted, and the whole time must fit an int32.
    const List& l = m_lists[list];
    uint64_t offset = 0;
    int64_t time = 0;
    for (const Node& node : l.nodes) {
        if (node.offset != offset || node.length < 0 || node.duration < 0)
            return false;
        offset += static_cast<uint64_t>(node.length);
        time += node.duration;
        if (offset > l.used || time > std::numeric_limits<int32_t>::max())
            return false;
    }
    return true;
}

bool CMediaVideoStream::SetListData(nodeType list, std::vector<uint8_t> bytes)
{
    List& l = m_lists[list];
    // The old bytes go first and the nodes are not touched, so after a failure the nodes describe
    // data that is no longer there. ReadVideoLists answers a false result with ClearMedia.
    l.bytes.reset();
    l.used = l.capacity = 0;
    if (bytes.size() > kMaxBufferBytes)
        return false;
    if (!bytes.empty()) {
        l.bytes.reset(new (std::nothrow) uint8_t[bytes.size()]);
        if (!l.bytes)
            return false;
        std::memcpy(l.bytes.get(), bytes.data(), bytes.size());
    }
    l.used = l.capacity = static_cast<uint32_t>(bytes.size());
    return true;
}

// ----- Sound and poster -------------------------------------------------------------

void CMediaVideoStream::InitializeSound()
{
    // Nodes without duration at the head of the list are passed over; a list made only of such
    // nodes counts as no audio.
    const Node* first = FirstTimedNode(kAudioList);
    const List& audio = m_lists[kAudioList];
    // In 64 bits: a damaged document may hold any bits and channels.
    const int64_t blockBytes = int64_t{audioBits} * audioChannels / 8;
    // No audio, or a sample size of no bytes (only a damaged document holds
    // one): no sound.
    if (!first || blockBytes <= 0 || !audio.bytes) {
        if (m_sound) {
            CAuthorSoundMix::theSoundMix()->FreeSound(m_sound.get());
            m_sound.reset();
        }
        return;
    }
    // A record that exists is filled again in place, after the mix has been told to free it and
    // before its fields and samples are replaced.
    if (!m_sound)
        m_sound = std::make_unique<CAuthorSound>();
    else
        CAuthorSoundMix::theSoundMix()->FreeSound(m_sound.get());
    m_sound->Init();
    m_sound->dataLen = audio.used;
    // 16-bit stereo has blocks of 4 bytes, so 44100 used bytes give 11025 samples. An incomplete
    // last block is left out of the count.
    m_sound->nSamples = static_cast<uint32_t>(uint64_t{audio.used} / static_cast<uint64_t>(blockBytes));
    // Bit 0 stands for more than one channel, bit 1 for 16-bit samples and the next two bits for
    // the rate: 16-bit stereo at 22050 Hz gives 1 + 2 + 8 = 11.
    uint16_t format = audioChannels != 1 ? 1 : 0;
    if (audioBits == 16)
        format |= 2;
    // Compared as a whole number of hertz without leaving the double: a
    // damaged document's rate may be any value.
    const double rate = std::trunc(audioRate);
    // A rate of 5512.5 has been cut to 5512 and matches. Any rate not listed here, 44100 included,
    // gets 12.
    format |= rate == 5512 ? 0 : rate == 11025 ? 4 : rate == 22050 ? 8 : 12;
    m_sound->format = format;
    // Copying starts at the first timed node, while nSamples was counted from all used bytes. The
    // buffer therefore takes the larger of the two sizes, so that it covers what the record claims
    // even when fewer bytes are copied.
    const size_t from = std::min<size_t>(first->offset, audio.used);
    const size_t size = std::max<uint64_t>(audio.used - from, m_sound->SizeBytes());
    m_sound->samples = CSampleBuffer::Create(size);
    // Without memory the item goes on with no sound, instead of keeping a record that has no
    // samples.
    if (!m_sound->samples) {
        m_sound.reset();
        return;
    }
    if (audio.used > from)
        std::memcpy(m_sound->samples->Data(), audio.bytes.get() + from, audio.used - from);
}

CAuthorSoundChannel* CMediaVideoStream::SoundChannel()
{
    if (!m_sound)
        return nullptr;
    // The channel is returned with one use already taken, which the caller has to release. An item
    // without sound gives null.
    auto* channel = new CAuthorSoundChannel;
    channel->AddRef();
    channel->SetSound(*m_sound);
    channel->inPoint44 = 0;
    // The range covers the whole sound, cut to the largest int32 for a duration beyond it.
    channel->outPoint44 =
        static_cast<int32_t>(std::min<uint64_t>(m_sound->GetDuration44(), std::numeric_limits<int32_t>::max()));
    return channel;
}

void CMediaVideoStream::CreatePoster()
{
    CVideoPlayers::CreatePoster(this);
}

void CMediaVideoStream::ReplacePoster(SBitmap* poster)
{
    // The item takes over the bitmap and lets go of the poster it had.
    m_poster.reset(poster);
}

// ----- Creation and identity ----------------------------------------------------------

void CMediaVideoStream::CreateVideoStream(CDocumentModel* doc)
{
    InitializeSound();
    CreatePoster();
    Create(doc, true);
    // The name is built from mediaNumber and therefore comes after Create: number 3 gives
    // "Embedded Video 3". A label set beforehand is kept.
    if (GetLabel().IsEmpty())
        SetLabel(mediatext::WithValues("$$$/IDS_FMTSTR_VIDEOSTREAM_S55=Embedded Video @0",
                                       {CString::FromUtf8(std::to_string(mediaNumber)).Str()})
                     .c_str());
}

CPicObj* CMediaVideoStream::MakePicObj()
{
    auto* instance = new CPicVideoStream;
    instance->SetVideoStream(this);
    return instance;
}

const uint8_t* CMediaVideoStream::GetBundledDeviceVideoData(uint32_t& size) const
{
    // The size is set in either case. The explicit null matters because data() of an empty vector
    // need not be null.
    size = GetBundledDeviceVideoSize();
    return m_deviceVideoData.empty() ? nullptr : m_deviceVideoData.data();
}

void CMediaVideoStream::SetBundledDeviceVideo(const CString& path, std::vector<uint8_t> data)
{
    m_deviceVideoPath = path;
    m_deviceVideoData = std::move(data);
}

bool CMediaVideoStream::ImportBundledDeviceVideo(const CString& path)
{
    // The file is read into a local buffer first, so a failure leaves the present device video as
    // it was. An empty path skips the reading and so clears the device video.
    std::vector<uint8_t> bytes;
    if (!path.IsEmpty()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path.ToUtf8(), error))
            return false;
        // Opening at the end makes tellg give the size, which is checked against the cap before
        // memory is claimed for it.
        std::ifstream in(path.ToUtf8(), std::ios::binary | std::ios::ate);
        if (!in)
            return false;
        const std::streamoff size = in.tellg();
        if (size < 0 || static_cast<uint64_t>(size) > kMaxDeviceVideoBytes)
            return false;
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
            return false;
    }
    SetBundledDeviceVideo(path, std::move(bytes));
    // Both flags are raised because the device video is part of the archive form and of the
    // content file.
    contentModified = true;
    xksContentModified = true;
    return true;
}

CWizardDataCollection& CMediaVideoStream::ImportSettings()
{
    // The collection is made on the first request. Until then SettingsToStore gives the default
    // values of Settings.
    if (!m_settings)
        m_settings = std::make_unique<CWizardDataCollection>();
    return *m_settings;
}

void CMediaVideoStream::DropImportSettings()
{
    m_settings.reset();
}

CMediaVideoStream* FindVideoStream(CDocumentModel* doc, uint16_t number)
{
    // Number 0 finds nothing, even if an item should carry it.
    if (!doc || number == 0)
        return nullptr;
    // Items in the trash are passed over, so one that shares the number can't hide an item still
    // in use.
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (item->IsMediaVideoStream() && item->mediaNumber == number && !VideoItemInTrash(item))
            return static_cast<CMediaVideoStream*>(item);
    return nullptr;
}

// ----- The library's questions ----------------------------------------------------------

namespace {

// Live instances that show `item` and lie on a page.
std::vector<CPicVideoStream*> PlacedInstances(const CMediaVideoStream* item)
{
    // The result is a list of its own, so callers can make instances point to another item while
    // they go through it.
    std::vector<CPicVideoStream*> found;
    for (CPicObj* object : CPicVideoStream::s_VideoStreamObjects) {
        auto* instance = static_cast<CPicVideoStream*>(object);
        if (instance->MediaVideoStream() == item && instance->OwnerPage())
            found.push_back(instance);
    }
    return found;
}

}  // namespace

bool CMediaVideoStream::GetSerializeWarning(int, CStringArray&)
{
    // The question has a side effect: both contents are marked as modified, although no warning is
    // added and the answer is false.
    contentModified = true;
    xksContentModified = true;
    return false;
}

void CMediaVideoStream::PreLoadInstances()
{
    AddRef();
    Release();
}

void CMediaVideoStream::GetKindForLibrary(CString& kind, bool untranslated)
{
    if (mediaType != kScriptVideo)
        kind = untranslated ? CString(u"Embedded Video")
                            : CString(LoadLocalizedText("$$$/IDS_SYMCTRL_VIDEOSTREAM=Embedded Video"));
    else
        kind = untranslated ? CString(u"Video") : CString(LoadLocalizedText("$$$/IDS_SYMCTRL_VIDEO_TYPE=Video"));
}

void CMediaVideoStream::GetSourceFilePath(CString& path) const
{
    // Without a source path the result is the localised message loaded by the constructor, a text
    // to show and not a path to open.
    path = GetSourcePath().IsEmpty() ? m_missingSource : GetSourcePath();
}

int CMediaVideoStream::GetUsageForLibrary() const
{
    // Instances on a page in the trash are left out of the count, though ReplaceInstances and
    // DeleteInstances still reach them. A usage of 0 therefore does not mean that no instance
    // points here.
    int count = 0;
    for (CPicVideoStream* instance : PlacedInstances(this))
        if (!VideoItemInTrash(instance->OwnerPage()))
            ++count;
    return count;
}

bool CMediaVideoStream::Loaded() const
{
    // For the script type scriptVideo alone decides and the lists are not looked at. For the
    // others, bytes in either list or a sound record are enough.
    if (mediaType == kScriptVideo)
        return scriptVideo != 0;
    return m_lists[kVideoList].bytes || m_lists[kAudioList].bytes || m_sound;
}

bool CMediaVideoStream::Equal(CMediaElem* other)
{
    // Frames are not compared: the same label and source path make two videos equal. The test is
    // one-sided, as only this item has to be loaded and outside the trash.
    return other && GetLabel() == other->GetLabel() && GetSourcePath() == other->GetSourcePath() && !VideoItemInTrash(this) &&
           other->IsMediaVideoStream() && Loaded();
}

void CMediaVideoStream::DoPlay()
{
    SketchUtilities::DisplayMessageBox("$$$/IDS_UNIMPLEMENTED=Unimplemented.", 0, false);
}

void CMediaVideoStream::Delete()
{
    CLibraryItem::Delete();
}

void CMediaVideoStream::UpdateObj(CPicObj* object, int flags)
{
    // Children come first and the call repeats itself for each, so instances at any depth below
    // the given object are reached.
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        UpdateObj(child, flags);
    if (!object->IsPicVideoStream())
        return;
    auto* instance = static_cast<CPicVideoStream*>(object);
    if (instance->MediaVideoStream() != this)
        return;
    // kUpdateGone is tested first, so with both flags set the instance lets go of the item. With
    // neither flag the instance is only invalidated.
    if (flags & kUpdateGone)
        instance->SetVideoStream(nullptr);
    else if (flags & kUpdateContent)
        instance->SetVideoStream(this);
    instance->Invalidate(CPicObj::kInvalidateSelf);
}

void CMediaVideoStream::DeleteInstances(bool undoable)
{
    mediainstances::ClearInstances(PlacedInstances(this), undoable);
}

void CMediaVideoStream::ReplaceInstances(CLibraryItem* other)
{
    // Anything but another video stream is ignored, which is what makes the static_cast below
    // valid; replacing an item with itself does nothing.
    auto* media = dynamic_cast<CMediaElem*>(other);
    if (!media || !media->IsMediaVideoStream() || media == this)
        return;
    auto* to = static_cast<CMediaVideoStream*>(media);
    // Holds a use of each page and symbol while the instances change, so that none of them can go
    // away during the loop. The uses are given back only after the last instance.
    std::vector<CDocumentPage*> held;
    if (CDocumentModel* doc = GetDocModel()) {
        for (CDocumentPage* list : {doc->GetFirstPage(), doc->GetFirstSymbol()})
            for (CDocumentPage* page = list; page; page = page->GetNextPage()) {
                page->AddRef();
                held.push_back(page);
            }
    }
    for (CPicVideoStream* instance : PlacedInstances(this))
        mediainstances::AsLibraryStep(instance, [to](CPicVideoStream* i) { i->SetVideoStream(to); });
    for (CDocumentPage* page : held)
        page->Release();
}

void CMediaVideoStream::SaveUndo()
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    // Remembering the transaction's id limits this to one undo item for each transaction, however
    // often it is called. It has to run before a setting changes, since the item is made from the
    // present state. The base class is called each time and keeps its own account.
    if (open && !CUndoTransaction::m_undoDisabled && m_videoUndoId != CUndoTransaction::theUndoId) {
        m_videoUndoId = CUndoTransaction::theUndoId;
        open->AddItem(new CMediaVideoStreamUndoItem(this));
    }
    CMediaElem::SaveUndo();
}

// ----- Stored forms -------------------------------------------------------------------

CMediaVideoStream::Settings CMediaVideoStream::SettingsToStore() const
{
    Settings s;
    if (!m_settings)
        return s;
    double value = 0;
    m_settings->FindNumber("importaudio", value, 1);
    s.importAudio = static_cast<uint8_t>(static_cast<int32_t>(value));
    m_settings->FindNumber("syncvideo", value, 1);
    s.syncVideo = static_cast<uint8_t>(static_cast<int32_t>(value));
    double x = 1;
    double y = 1;
    m_settings->FindNumber("dropratiox", x, 1);
    m_settings->FindNumber("dropratioy", y, 1);
    // The ratio is stored as its row in kDropRatios and has to match both numbers exactly; a pair
    // that is not in the table leaves the index at its default.
    for (int i = 0; i < 7; ++i)
        if (kDropRatios[i][0] == x && kDropRatios[i][1] == y) {
            s.dropRatio = i;
            break;
        }
    m_settings->FindNumber("quality", value, 1);
    s.quality = static_cast<int32_t>(value);
    // The collection holds the scale a hundred times larger than the stored forms: 10000 here is
    // written as 100.0, and TakeSettings multiplies it back.
    m_settings->FindNumber("scale", value, 10000);
    s.scale = value / 100.0;
    m_settings->FindNumber("keyframes", value, 24);
    s.keyFrames = static_cast<int32_t>(value);
    return s;
}

void CMediaVideoStream::TakeSettings(const Settings& s)
{
    // No collection is made here: values read for an item that has none are dropped.
    if (!m_settings)
        return;
    m_settings->ReplaceNumber("importaudio", s.importAudio);
    m_settings->ReplaceNumber("syncvideo", s.syncVideo);
    // Both readers refuse an index outside 0 to 6 before they call this, so row 0 only catches
    // other callers and keeps the table access in range.
    const int index = s.dropRatio >= 0 && s.dropRatio < 7 ? s.dropRatio : 0;
    m_settings->ReplaceNumber("dropratiox", kDropRatios[index][0]);
    m_settings->ReplaceNumber("dropratioy", kDropRatios[index][1]);
    m_settings->ReplaceNumber("quality", s.quality);
    m_settings->ReplaceNumber("scale", s.scale * 100.0);
    m_settings->ReplaceNumber("keyframes", s.keyFrames);
}

namespace {

// Writes the list's number, 17 bytes for each node (a 1 and four dwords), a closing 0, the data
// size and the data. Two nodes over 150 bytes take 4 + 34 + 1 + 4 + 150 = 193 bytes.
template <class IO>
void PutList(IO& io, uint32_t number, const std::vector<CMediaVideoStream::Node>& nodes, const uint8_t* bytes,
             uint32_t used)
{
    io.template PutValue<uint32_t>(number);
    for (const CMediaVideoStream::Node& node : nodes) {
        io.template PutValue<uint8_t>(1);
        io.template PutValue<uint32_t>(node.offset);
        io.template PutValue<uint32_t>(static_cast<uint32_t>(node.length));
        io.template PutValue<uint32_t>(static_cast<uint32_t>(node.duration));
        io.template PutValue<uint32_t>(node.flags);
    }
    io.template PutValue<uint8_t>(0);
    io.template PutValue<uint32_t>(used);
    io.Put(bytes, used);
}

}  // namespace

// Both stored forms share the values from the media type to the lists; the
// caller writes the lead byte and the device video fields.
template <class IO>
static void PutBody(IO& io, const CMediaVideoStream& item, const CMediaVideoStream::Node*,
                    uint8_t importAudio, uint8_t syncVideo, int32_t dropRatio, int32_t quality, double scale,
                    int32_t keyFrames)
{
    // The order and widths here are the format. SerializeContent and ReadXKSContent each read the
    // same fields one by one, so a change has to be made in all three places.
    io.template PutValue<uint32_t>(item.mediaType);
    io.template PutValue<double>(item.frameRate);
    io.template PutValue<double>(item.audioRate);
    io.template PutValue<int32_t>(item.audioBits);
    io.template PutValue<int32_t>(item.audioChannels);
    io.template PutValue<int32_t>(item.width);
    io.template PutValue<int32_t>(item.height);
    io.template PutValue<double>(item.duration);
    io.template PutValue<int32_t>(item.scriptVideo);
    io.template PutValue<uint8_t>(importAudio);
    io.template PutValue<uint8_t>(syncVideo);
    io.template PutValue<int32_t>(dropRatio);
    io.template PutValue<int32_t>(quality);
    io.template PutValue<double>(scale);
    io.template PutValue<int32_t>(keyFrames);
    // Relies on the two node types having the values 0 and 1; ReadVideoLists takes the lists in
    // the same order.
    for (int list = 0; list < 2; ++list) {
        const auto type = static_cast<CMediaVideoStream::nodeType>(list);
        PutList(io, static_cast<uint32_t>(list), item.Nodes(type), item.Data(type), item.UsedSize(type));
    }
}

// Whether a video list's frames are as many as a stored clip can hold: one
// node a frame (an import stores every frame so), or up to the timeline's
// length when nodes stand for several frames. The frame players walk every
// frame, so a claim beyond that is damage, refused before anything is built
// for it.
static bool VideoFramesFit(const std::vector<CMediaVideoStream::Node>& nodes)
{
    int64_t frames = 0;
    for (const CMediaVideoStream::Node& node : nodes)
        frames += std::max<int32_t>(node.duration, 0);
    // A list with one frame a node passes at any length, because its sum equals the node count.
    // Only durations above 1 can bring the timeline's length into play.
    return frames <= std::max<int64_t>(static_cast<int64_t>(nodes.size()), int64_t{kLastFrame} + 1);
}

// Reads both lists with their data; false when a read failed, the nodes do
// not lie back to back inside their data or the video frames are more than
// the clip holds.
template <class Reader>
bool ReadVideoLists(CMediaVideoStream& item, Reader& io)
{
    // Nodes are appended to what is there, so the lists have to be empty on entry; both readers
    // call ClearMedia first.
    for (int list = 0; list < 2; ++list) {
        auto& l = item.m_lists[list];
        // The list's number is read to keep the place in the data but not compared: position alone
        // tells which list this is.
        uint32_t number = 0;
        io.GetValue(number);
        uint8_t marker = 0;
        // Any non-zero marker starts a node. Each node uses up 17 bytes of input, so the list
        // can't outgrow the data that is really there.
        while (io.GetValue(marker) && marker != 0) {
            uint32_t values[4] = {};
            for (uint32_t& v : values)
                io.GetValue(v);
            // A node cut off in the middle is not stored; the loop ends and the test of ok below
            // refuses the list.
            if (!io.ok)
                break;
            CMediaVideoStream::Node node;
            node.offset = values[0];
            node.length = static_cast<int32_t>(values[1]);
            node.duration = static_cast<int32_t>(values[2]);
            node.flags = values[3];
            l.nodes.push_back(node);
        }
        uint32_t size = 0;
        std::vector<uint8_t> bytes;
        if (io.GetValue(size) && size > 0)
            io.GetBlock(bytes, size, CMediaVideoStream::kMaxBufferBytes);
        // SetListData has to come before ListIsSound, which measures the nodes against the used
        // size set there. A fault in either list empties both, so the item never keeps half a
        // clip.
        if (!io.ok || !item.SetListData(static_cast<CMediaVideoStream::nodeType>(list), std::move(bytes)) ||
            !item.ListIsSound(static_cast<CMediaVideoStream::nodeType>(list)) ||
            (list == CMediaVideoStream::kVideoList && !VideoFramesFit(l.nodes))) {
            item.ClearMedia();
            return false;
        }
    }
    return true;
}

void CMediaVideoStream::SerializeContent(CArchive& ar)
{
    ValueIO<ArchiveRaw> io(ArchiveRaw{&ar});
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        io.PutValue<uint8_t>(schema);
        const Settings s = SettingsToStore();
        PutBody(io, *this, nullptr, s.importAudio, s.syncVideo, s.dropRatio, s.quality, s.scale, s.keyFrames);
        if (schema >= CKsaVersion::SchemaForVersion(verArray, 8)) {
            io.PutValue<int32_t>(m_deviceVideo);
            // The path uses the archive's own string form. ValueIO holds no bytes back, so the two
            // ways of writing can be mixed without upsetting the order.
            ar << m_deviceVideoPath;
            io.PutValue<uint32_t>(GetBundledDeviceVideoSize());
            io.Put(m_deviceVideoData.data(), m_deviceVideoData.size());
        }
        return;
    }
    uint8_t schema = 0;
    io.GetValue(schema);
    io.GetValue(mediaType);
    ClearMedia();
    io.GetValue(frameRate);
    io.GetValue(audioRate);
    io.GetValue(audioBits);
    io.GetValue(audioChannels);
    io.GetValue(width);
    io.GetValue(height);
    io.GetValue(duration);
    io.GetValue(scriptVideo);
    Settings s;
    io.GetValue(s.importAudio);
    io.GetValue(s.syncVideo);
    io.GetValue(s.dropRatio);
    io.GetValue(s.quality);
    io.GetValue(s.scale);
    io.GetValue(s.keyFrames);
    // One test covers all reads above, since after the first failure the later ones change
    // nothing. Members read before the failure keep their new values when this throws.
    if (!io.ok)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    // The index names one of the seven drop ratios; any other is damage.
    if (s.dropRatio < 0 || s.dropRatio > 6)
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    TakeSettings(s);
    // ok tells the cases apart: a failed read or a block over its limit gives endOfFile, while
    // lists that could be read but were refused give badIndex.
    if (!ReadVideoLists(*this, io))
        AfxThrowArchiveException(io.ok ? CArchiveException::badIndex : CArchiveException::endOfFile, nullptr);
    // The lower schemas end with the lists; looking for these fields there would take bytes that
    // belong to whatever comes next.
    if (schema == 3) {
        io.GetValue(m_deviceVideo);
        CString path;
        ar >> path;
        m_deviceVideoPath = path;
        uint32_t size = 0;
        io.GetValue(size);
        if (!io.GetBlock(m_deviceVideoData, size, kMaxDeviceVideoBytes))
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    }
    CKsaVersion::CheckSchema(verArray, schema);
    // Sound and poster are not part of the stored values, so they are made again once the lists
    // are in place.
    ++contentRevision;
    InitializeSound();
    CreatePoster();
}

bool CMediaVideoStream::AllowSerialize(CArchive& ar)
{
    // Version 5 is paired with schema 1, so the item goes only into archives that take schema 2 or
    // 3.
    return CKsaVersion::SchemaForStore(verArray, ar) > CKsaVersion::SchemaForVersion(verArray, 5);
}

bool CMediaVideoStream::WriteXKSContent(CXksIoFile& file)
{
    ValueIO<ContentRaw> io(ContentRaw{&file});
    // The content file has a single layout, always with the device video fields. Unlike the
    // archive form it writes the path through PutWideString.
    io.PutValue<uint8_t>(kContentVersion);
    const Settings s = SettingsToStore();
    PutBody(io, *this, nullptr, s.importAudio, s.syncVideo, s.dropRatio, s.quality, s.scale, s.keyFrames);
    io.PutValue<int32_t>(m_deviceVideo);
    PutWideString(io, m_deviceVideoPath);
    io.PutValue<uint32_t>(GetBundledDeviceVideoSize());
    io.Put(m_deviceVideoData.data(), m_deviceVideoData.size());
    // A failed write anywhere above shows up here, because ok stays false after it.
    return io.ok;
}

bool CMediaVideoStream::ReadXKSContent(CXksIoFile& file)
{
    ValueIO<ContentRaw> io(ContentRaw{&file});
    uint8_t version = 0;
    io.GetValue(version);   // any version is read the same way
    io.GetValue(mediaType);
    ClearMedia();
    io.GetValue(frameRate);
    io.GetValue(audioRate);
    io.GetValue(audioBits);
    io.GetValue(audioChannels);
    io.GetValue(width);
    io.GetValue(height);
    io.GetValue(duration);
    io.GetValue(scriptVideo);
    Settings s;
    io.GetValue(s.importAudio);
    io.GetValue(s.syncVideo);
    io.GetValue(s.dropRatio);
    if (io.ok && (s.dropRatio < 0 || s.dropRatio > 6))
        return false;
    io.GetValue(s.quality);
    io.GetValue(s.scale);
    io.GetValue(s.keyFrames);
    if (io.ok)
        TakeSettings(s);
    // The device video fields are reached only after good lists; otherwise the position in the
    // file could not be relied on.
    bool ok = io.ok && ReadVideoLists(*this, io);
    if (ok) {
        io.GetValue(m_deviceVideo);
        CString path;
        // Accepts the UTF-8 form as well as the one WriteXKSContent writes. The file's size serves
        // as the limit, as no text in it can be longer; on failure the present path stays.
        if (GetAnyString(io, path, file.GetSize()))
            m_deviceVideoPath = path;
        uint32_t size = 0;
        io.GetValue(size);
        // A failed block may leave its first part behind, so the data is dropped rather than kept
        // incomplete. The limit is the smaller of the item's cap and the file's size.
        if (io.ok && !io.GetBlock(m_deviceVideoData, size, std::min<uint64_t>(kMaxDeviceVideoBytes, file.GetSize())))
            m_deviceVideoData.clear();
        ok = io.ok;
    }
    // Runs after a failed read of the lists too: they are empty then, and sound and poster have to
    // follow them.
    ++contentRevision;
    InitializeSound();
    CreatePoster();
    return ok;
}

int CMediaVideoStream::XKSVideoType() const
{
    // Types 0 to 8 stand for themselves and kOtherCodec becomes 9. Everything else gives 0.
    if (mediaType <= 8)
        return static_cast<int>(mediaType);
    return mediaType == kOtherCodec ? 9 : 0;
}

bool CMediaVideoStream::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    std::string dataHref;
    // The element refers to the data file, so without a name for it nothing is written and the
    // handler is never called.
    if (!GetCachedXksMediaFilenameHref(dataHref) || dataHref.empty())
        return false;
    try {
        if (!WriteCachedXksMediaFileToXKS(file, dataHref.c_str()))
            return false;
    } catch (const CException&) {
        return false;
    }
    // The frames are also kept as an FLV file in the library folder: a
    // folder whose data file is gone reads the item again from it. A copy
    // that cannot be written leaves the item with its data file alone.
    std::string sourceHref;
    // Skipped during a library drag, for the script type and for an item without frames;
    // sourceHref then stays empty.
    if (!CClipContext::s_LibraryDragContainer && mediaType != kScriptVideo && CountFrames() > 0) {
        CString copy;
        GetXksLibraryPath(copy);
        // Only a copy of the ending is lowered for the test: "clip.FLV" stays as it is, while
        // "clip.avi" becomes "clip.avi.flv".
        CString extension = copy.Right(4);
        extension.MakeLower();
        if (extension != u".flv")
            copy += u".flv";
        // The use held here keeps the item alive should the call take one and release it again.
        AddRef();
        const bool written = SerializeBinaryAssetToXKS(file, copy.GetString());
        Release();
        if (written)
            sourceHref = copy.ToUtf8();
    }
    CString path;
    // A missing library path throws, whereas the failures above return false; a caller has to be
    // ready for both.
    if (!GetLibraryPath(path))
        throw 1;
    CXKSMediaRecord record;
    record.path = path.ToUtf8();
    // m_path borrows the characters of record.path, so that string must stay unchanged until the
    // handler has been called. devicePath is a named string for the same reason.
    record.record.m_path = record.path.c_str();
    record.record.m_flag4 = true;
    SetLinkageForXKSMediaItem(record);
    const std::string devicePath = m_deviceVideoPath.ToUtf8();
    CPicObj::CheckXKSResult(handler->startDOMVideoItem(
        record.record, sourceHref.c_str(), dataHref.c_str(), wadr::CXKDOMVideoItemVideoType(XKSVideoType()), wadr::CKSReal(frameRate),
        wadr::CKSReal(audioRate), audioBits, wadr::CKSReal(audioChannels), width, height, wadr::CKSReal(duration),
        scriptVideo != 0, GetIsBundledDeviceVideo(), devicePath.c_str(), ""));
    // Has to come between the start and end calls, so that the data lies inside the item's
    // element.
    if (CPersistentData* data = CLibraryItem::GetPersistentData(); data && !data->WriteXKS(handler))
        throw 1;
    CPicObj::CheckXKSResult(handler->endDOMVideoItem());
    return true;
}

bool CMediaVideoStream::ReadXKS(const wadr::CXKSDOMMediaItem& record, const char* libraryHref, const char*, int,
                                double, double, int, double, int, int, double, bool, bool, const char*, const char*)
{
    // Sizes, rates and the other video values of the element are not taken over, as ReadXKSContent
    // reads them from the content file. Only the linkage, the stamp and size of the asset and the
    // library path are kept.
    GetLinkageForXKSMediaItem(record);
    assetModStamp = static_cast<uint32_t>(record.m_mediaValue3);
    assetSize = static_cast<uint32_t>(record.m_mediaValue4);
    SetSavedXksLibraryPathAsHref(libraryHref);
    return true;
}
