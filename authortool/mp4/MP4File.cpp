/*
 * Walks the nested boxes of an MP4 stream and collects tracks, sample tables, decoder
 * configurations, metadata and chapters in the reader's own fields. Parse sets up a buffered Input
 * and starts ParseBoxes, which reads one box header at a time and hands the box to HandleBox;
 * containers lead back into ParseBoxes, other known boxes to a Read method. The methods share the
 * Input's position, the last element of `tracks` as the current track, and currentDescription_,
 * which is set only while a sample entry is read. A track's boxes must therefore follow its trak
 * header. Setting `invalid` ends the whole parse, while a finished moov runs CountSeekables and
 * stops it with success.
 */
#include "mp4/MP4File.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace MP4FILE {

namespace {

// The array of 5 is four characters and the terminator, so a code of another length does not
// compile. The first character lands in the top byte, as U32 reads it from the stream: "moov" is
// 0x6D6F6F76. The casts keep characters above 0x7F from spreading their sign.
constexpr uint32_t FourCC(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// Sample rates by the four-bit index of an AAC configuration; index 4 is 44100. Zero marks an
// index without a rate, and index 15 is handled in ReadEsds, where the rate follows in full.
constexpr uint32_t kAacRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                    16000, 12000, 11025, 8000,  0,     0,     0,     0};

// MSB-first bits of a few bytes.
class BitReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    BitReader(const uint8_t* bytes, size_t count) : bytes_(bytes), bits_(count * 8) {}
    // Reads up to 32 bits, or none: when too few are left, neither the position nor `value`
    // changes.
    bool Read(int count, uint32_t& value)
    {
        if (position_ + static_cast<size_t>(count) > bits_)
            return false;
        value = 0;
        // Bit 9, for example, is in byte 1 and is reached by a shift of 6.
        for (int i = 0; i < count; ++i, ++position_)
            value = (value << 1) | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t bits_;
    size_t position_ = 0;
};

} // namespace

// The reader's view of its stream: a position of its own and one block of
// the stream kept in memory, so that fields read byte by byte do not each
// seek and read the stream.
class MP4File::Input {
public:
    static constexpr int64_t kBlock = 64 * 1024;

    // The size is taken once, so a stream that grows later needs a new Input to be seen at its new
    // length. Reading starts where the stream stands, or at 0 if it cannot tell.
    explicit Input(BaseIO* io) : io_(io), size_(io->Size()), position_(std::max<int64_t>(io->Tell(), 0)) {}

    BaseIO* io() const { return io_; }
    int64_t Size() const { return size_; }
    int64_t Tell() const { return position_; }
    // Accepts a position past the end; the next read checks it and fails.
    void Seek(int64_t position) { position_ = position; }
    // Stops at the largest position instead of overflowing, so a huge skip merely makes the next
    // read fail.
    void Skip(int64_t count) { position_ = count > INT64_MAX - position_ ? INT64_MAX : position_ + count; }

    // Checks the whole range before copying, so a request that does not fit moves nothing. `count`
    // is compared with what remains, because adding it to the position could overflow.
    bool Bytes(void* out, int64_t count)
    {
        auto* target = static_cast<uint8_t*>(out);
        if (count < 0 || position_ < 0 || position_ > size_ || count > size_ - position_)
            return false;
        // A range that crosses the end of the block takes several rounds, each copying what the
        // loaded block still holds.
        while (count > 0) {
            if (!Load())
                return false;
            const int64_t at = position_ - blockStart_;
            const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(block_.size()) - at);
            std::memcpy(target, block_.data() + at, static_cast<size_t>(n));
            target += n;
            position_ += n;
            count -= n;
        }
        return true;
    }

    // Reads a big-endian number of at most 8 bytes, the size of `raw`. `value` keeps its old
    // content when the bytes are not there.
    template <typename T>
    bool Number(int bytes, T& value)
    {
        uint8_t raw[8];
        if (!Bytes(raw, bytes))
            return false;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | raw[i];
        value = static_cast<T>(v);
        return true;
    }

    bool U8(uint32_t& value) { return Number(1, value); }
    bool U16(uint32_t& value) { return Number(2, value); }
    bool U32(uint32_t& value) { return Number(4, value); }
    // A value with its top bit set comes out negative, which callers use to recognise a damaged
    // size, offset or time.
    bool I64(int64_t& value) { return Number(8, value); }

    // The position of the first `pattern` in [from, to), or -1.
    int64_t Find(int64_t from, int64_t to, uint32_t pattern)
    {
        to = std::min(to, size_);
        // The last four bytes are carried from one block to the next, so a pattern lying across
        // two blocks is still found.
        uint32_t window = 0;
        int64_t seen = 0;
        position_ = from;
        while (position_ >= 0 && position_ < to) {
            if (!Load())
                return -1;
            const int64_t at = position_ - blockStart_;
            const int64_t n = std::min<int64_t>(to - position_, static_cast<int64_t>(block_.size()) - at);
            const uint8_t* p = block_.data() + at;
            for (int64_t i = 0; i < n; ++i) {
                window = (window << 8) | p[i];
                // Four bytes must have been seen first, or the zeros that `window` starts with
                // could take part in a match. For a pattern at 100, the position moves to 104 and
                // 100 is returned.
                if (++seen >= 4 && window == pattern) {
                    position_ += i + 1;
                    return position_ - 4;
                }
            }
            position_ += n;
        }
        return -1;
    }

private:
    // Makes the block hold the current position.
    bool Load()
    {
        // Nothing is read while the position stays inside the block.
        if (blockStart_ >= 0 && position_ >= blockStart_ &&
            position_ < blockStart_ + static_cast<int64_t>(block_.size()))
            return true;
        if (position_ < 0 || position_ >= size_)
            return false;
        // The block starts at the wanted position itself, not at a multiple of kBlock, so a step
        // back before it loads again.
        const int64_t count = std::min(kBlock, size_ - position_);
        block_.resize(static_cast<size_t>(count));
        // A short read counts as a failure. The block is then dropped, so that later reads cannot
        // take old bytes for those of the new position.
        if (io_->Seek(position_, kSeekStart) != position_ || io_->Read(block_.data(), count) != count) {
            blockStart_ = -1;
            block_.clear();
            return false;
        }
        blockStart_ = position_;
        return true;
    }

    BaseIO* io_;
    int64_t size_;
    int64_t position_;
    // -1 means that no block is loaded.
    int64_t blockStart_ = -1;
    std::vector<uint8_t> block_;
};

MP4File::MP4File() = default;

MP4File::~MP4File()
{
    Clear();
}

// Returns the results to their state before any parse. currentDescription_ points into `tracks`,
// so it must go together with them. The Input is left alone; Parse replaces it itself.
void MP4File::Clear()
{
    invalid = complete = false;
    aacAudioFound = supportedAVCFound = videoFound = audioFound = dataFound = textFound = imageFound = false;
    movieHeaderSeen = trackHeaderSeen = mediaHeaderSeen = false;
    avcProfile = avcLevel = aacObjectType = 0;
    displayWidth = displayHeight = 0;
    movieDurationMs = 0;
    movieTimeScale = 0;
    movieDuration = 0;
    moovPosition = 0;
    seekableCount = 0;
    downloadPairs.clear();
    downloadSeen_ = false;
    chaptersSeen = false;
    chapters.clear();
    metadata.clear();
    tracks.clear();
    currentDescription_ = nullptr;
}

// -1 stands for a missing stream.
int64_t MP4File::GetSize(BaseIO* io)
{
    return io ? io->Size() : -1;
}

// These are the H.264 profile numbers of Baseline, Main, High and High 10. Another profile is
// still recorded by ReadAvcConfiguration but does not count as supported.
bool MP4File::IsAVCProfileSupported(uint32_t profile)
{
    return profile == 66 || profile == 77 || profile == 100 || profile == 110;
}

// The last track added is the one being read, because a trak box is finished before the next one
// starts. The pointer does not survive another track being added.
MP4File::TrackInfo* MP4File::CurrentTrack()
{
    return tracks.empty() ? nullptr : &tracks.back();
}

// With `end` -1 this is a new parse from the start of the stream. Any other `end` goes on from the
// current position and adds to the results already gathered.
bool MP4File::Parse(BaseIO* io, int64_t scanLimit, int64_t end)
{
    if (end == -1) {
        // Clearing comes before the checks, so a stream that cannot be opened does not leave the
        // results of the previous one.
        Clear();
        input_.reset();
        if (!io || !io->IsOpen() || io->Size() < 0)
            return false;
        input_ = std::make_unique<Input>(io);
        input_->Seek(0);
        if (!ParseBoxes(scanLimit, input_->Size(), 0))
            return false;
        // A parse that ended quietly still needs a result: a supported AVC configuration or a
        // whole moov.
        return supportedAVCFound || complete;
    }
    if (!io)
        return false;
    // The same stream keeps its Input and with it the position; a different one starts where that
    // stream stands.
    if (!input_ || input_->io() != io)
        input_ = std::make_unique<Input>(io);
    return ParseBoxes(scanLimit, end, 0);
}

// Reads boxes one after another until `end`. True means this level is done, also when a box told
// it to stop; false means damage or a box that could not be handled, and it passes up through all
// levels.
bool MP4File::ParseBoxes(int64_t scanLimit, int64_t end, int depth)
{
    Input& in = *input_;
    for (;;) {
        if (invalid)
            return false;
        const int64_t start = in.Tell();
        // The search for moov is limited to scanLimit. moovPosition can use 0 for "not found",
        // since a box body starts at 8 at the earliest. With the limit equal to the file size,
        // reaching the end without a moov therefore makes the file invalid.
        if (moovPosition == 0 && start >= scanLimit - 1) {
            invalid = true;
            return false;
        }
        if (start >= end)
            return true;
        uint32_t size32 = 0;
        if (!in.U32(size32) || size32 == 0) {
            // Unreadable, or a box that runs to the end of the file.
            in.Seek(end);
            return true;
        }
        uint32_t type = 0;
        if (!in.U32(type))
            return false;
        int64_t size = size32;
        int64_t header = 8;
        // A size of 1 means that the real size follows the type as 64 bits, which makes the header
        // 16 bytes long.
        if (size32 == 1) {
            if (!in.I64(size))
                return false;
            header = 16;
        }
        // A negative size, or one smaller than its own header (which would
        // never move the loop on), is a damaged file.
        if (size < header || size > INT64_MAX - start) {
            invalid = true;
            return false;
        }
        // This sum cannot overflow, because the size was just compared with what is left up to
        // INT64_MAX.
        const int64_t boxEnd = start + size;
        const Outcome outcome = HandleBox(type, start, boxEnd, header, scanLimit, depth);
        if (invalid || outcome == Outcome::Fail)
            return false;
        if (outcome == Outcome::Stop)
            return true;
        // Handlers may stop anywhere inside their box, so the next header is found from the box's
        // size and not from where they left off.
        in.Seek(boxEnd);
    }
}

// Continue moves on to the next box, Stop ends the level with success and Fail ends the parse. A
// handler may also set `invalid` and return Continue, which ParseBoxes treats as a failure.
MP4File::Outcome MP4File::HandleBox(uint32_t type, int64_t start, int64_t boxEnd, int64_t header,
                                    int64_t scanLimit, int depth)
{
    Input& in = *input_;
    const int64_t bodyStart = start + header;
    // Bounds the recursion. A container at the depth limit is skipped like an unknown box and does
    // not fail the parse.
    const bool nested = depth + 1 < kMaxBoxDepth;
    auto contents = [&] {
        if (!nested)
            return Outcome::Continue;
        return ParseBoxes(scanLimit, boxEnd, depth + 1) ? Outcome::Continue : Outcome::Fail;
    };

    // Inside a sample description only its decoder configurations count.
    if (currentDescription_) {
        if (type == FourCC("avcC"))
            return ReadAvcConfiguration(bodyStart, boxEnd);
        if (type == FourCC("esds"))
            return ReadEsds(boxEnd);
        return Outcome::Continue;
    }

    switch (type) {
    case FourCC("moov"): {
        // Set before the size check, so that the position is known even when the stream does not
        // yet hold the whole box.
        moovPosition = bodyStart;
        // A moov cut off by the end of the stream fails, but is marked invalid only if it also
        // ends beyond scanLimit. The flag thus tells the two cases apart.
        if (boxEnd > in.Size()) {
            if (boxEnd > scanLimit)
                invalid = true;
            return Outcome::Fail;
        }
        if (contents() == Outcome::Fail)
            return Outcome::Fail;
        // Must wait for all of the moov, because it combines several tables of a track that may
        // come in any order.
        CountSeekables();
        complete = true;
        // Boxes after the moov are not read.
        return Outcome::Stop;
    }
    case FourCC("trak"):
        if (static_cast<int>(tracks.size()) == kMaxTracks)
            return Outcome::Fail;
        // Growing the vector can move the tracks already there, so no pointer to one may be kept
        // across this.
        tracks.emplace_back();
        // The movie's scale serves until the track's own media header replaces it; it is 0 if no
        // mvhd came first.
        tracks.back().timeScale = movieTimeScale;
        return contents();
    case FourCC("mdia"):
    case FourCC("minf"):
    case FourCC("stbl"):
        return contents();
    case FourCC("meta"):
        // This box has a version and flags before its children; without the skip they would be
        // read as the size of the first child.
        in.Skip(4);
        return contents();
    case FourCC("mvhd"):
        return ReadMovieHeader(boxEnd);
    case FourCC("tkhd"):
        return ReadTrackHeader();
    case FourCC("mdhd"):
        return ReadMediaHeader();
    case FourCC("stsd"):
        return ReadSampleDescriptions(boxEnd, scanLimit, depth);
    case FourCC("stts"):
    case FourCC("stsc"):
    case FourCC("stco"):
    case FourCC("co64"):
    case FourCC("stss"):
    case FourCC("ctts"):
        return ReadTable(type, boxEnd);
    case FourCC("stsz"):
        return ReadSampleSizes(bodyStart, boxEnd);
    case FourCC("ilst"):
        // A damaged list only ends its own reading, and the parse goes on after the box.
        ReadMetadataList(boxEnd);
        return Outcome::Continue;
    case FourCC("titl"):
    case FourCC("auth"):
    case FourCC("cprt"):
    case FourCC("dscp"):
        ReadTextAtom(type, boxEnd);
        return Outcome::Continue;
    case FourCC("chpl"):
        return ReadChapters(boxEnd);
    case FourCC("pdin"):
        ReadDownloadInfo(boxEnd);
        return Outcome::Continue;
    default:
        return Outcome::Continue;
    }
}

MP4File::Outcome MP4File::ReadMovieHeader(int64_t)
{
    Input& in = *input_;
    if (movieHeaderSeen) {
        invalid = true;
        return Outcome::Continue;
    }
    movieHeaderSeen = true;
    uint32_t version = 0;
    if (!in.U8(version) || version > 1)
        return Outcome::Continue;
    // After the version come 3 bytes of flags and two times, of 4 bytes each in version 0 and 8
    // each in version 1.
    in.Skip(version == 1 ? 3 + 16 : 3 + 8);
    uint32_t timeScale = 0;
    if (!in.U32(timeScale))
        return Outcome::Continue;
    movieTimeScale = timeScale;
    // Without a scale the duration means nothing and stays 0. ReadSampleEntry checks for a zero
    // scale before it divides.
    if (timeScale == 0)
        return Outcome::Continue;
    if (version == 1) {
        int64_t duration = 0;
        if (!in.I64(duration))
            return Outcome::Continue;
        if (duration < 0) {
            invalid = true;
            return Outcome::Continue;
        }
        movieDuration = duration;
    } else {
        uint32_t duration = 0;
        if (in.U32(duration))
            movieDuration = duration;
    }
    return Outcome::Continue;
}

MP4File::Outcome MP4File::ReadTrackHeader()
{
    Input& in = *input_;
    TrackInfo* track = CurrentTrack();
    // A track header outside a track makes the file invalid, as there is nothing to attach it to.
    if (!track) {
        invalid = true;
        return Outcome::Continue;
    }
    trackHeaderSeen = true;
    uint32_t version = 0;
    if (!in.U8(version) || version > 1)
        return Outcome::Continue;
    // Flags, then times, track number, reserved field and duration: 20 bytes in version 0, 32 in
    // version 1 with its three 8-byte fields. The last 16 bytes cover layer, group, volume and
    // reserved fields, which leaves the position at the matrix.
    in.Skip(3 + (version == 0 ? 20 : 32) + 16);
    // If the data ends early, the values read so far stay and the others keep what they had.
    for (int32_t& value : track->matrix) {
        uint32_t raw = 0;
        if (!in.U32(raw))
            break;
        value = static_cast<int32_t>(raw);
    }
    return Outcome::Continue;
}

MP4File::Outcome MP4File::ReadMediaHeader()
{
    Input& in = *input_;
    TrackInfo* track = CurrentTrack();
    // One media header per track; a second one, or one outside a track, makes the file invalid.
    if (!track || track->mediaHeaderSeen) {
        invalid = true;
        return Outcome::Continue;
    }
    track->mediaHeaderSeen = true;
    mediaHeaderSeen = true;
    uint32_t version = 0;
    if (!in.U8(version) || version > 1)
        return Outcome::Continue;
    // 3 bytes of flags plus two times, 16 bytes in version 1 and 8 in version 0.
    in.Skip(version == 1 ? 19 : 11);
    uint32_t timeScale = 0;
    if (!in.U32(timeScale))
        return Outcome::Continue;
    track->timeScale = timeScale;
    if (timeScale == 0)
        return Outcome::Continue;
    int64_t duration = 0;
    if (version == 1) {
        if (!in.I64(duration))
            return Outcome::Continue;
        if (duration < 0) {
            invalid = true;
            return Outcome::Continue;
        }
    } else {
        uint32_t duration32 = 0;
        if (!in.U32(duration32))
            return Outcome::Continue;
        duration = duration32;
    }
    track->mediaDuration = duration;
    // With a duration of 0 the language stays unread and the header is not added to tableCount.
    if (duration != 0) {
        uint32_t language = 0;
        if (in.U16(language))
            track->language = static_cast<uint16_t>(language);
        ++track->tableCount;
    }
    return Outcome::Continue;
}

MP4File::Outcome MP4File::ReadSampleDescriptions(int64_t boxEnd, int64_t scanLimit, int depth)
{
    Input& in = *input_;
    if (!CurrentTrack()) {
        invalid = true;
        return Outcome::Continue;
    }
    // A second description box in a track is passed over, where a repeated table in ReadTable
    // would make the file invalid.
    if (CurrentTrack()->descriptionsSeen)
        return Outcome::Continue;
    uint32_t version = 0;
    if (!in.U8(version) || version != 0)
        return Outcome::Continue;
    in.Skip(3);
    uint32_t count = 0;
    if (!in.U32(count) || count == 0 || count > kMaxSampleDescriptions)
        return Outcome::Continue;
    CurrentTrack()->descriptionsSeen = true;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t entryStart = in.Tell();
        uint32_t entrySize = 0, format = 0, dataReference = 0;
        // 16 bytes is the least an entry takes: size, format, 6 reserved bytes and a 2-byte data
        // reference.
        if (entryStart > boxEnd - 16 || !in.U32(entrySize) || !in.U32(format))
            break;
        // Skips four of the six reserved bytes. The last two are read together with the reference;
        // as they are normally zero, the 32-bit value equals the reference.
        in.Skip(4);
        if (!in.U32(dataReference))
            break;
        // The start is 64 bits wide, so adding a 32-bit size stays in range here.
        const int64_t entryEnd = entryStart + entrySize;
        if (entrySize < 16 || entryEnd > boxEnd)
            break;
        TrackInfo& track = *CurrentTrack();
        track.descriptions.emplace_back();
        SampleDescription& entry = track.descriptions.back();
        entry.format = format;
        entry.dataReference = dataReference;
        // From here on HandleBox accepts only avcC and esds, and their readers write into this
        // entry.
        currentDescription_ = &entry;
        const Outcome outcome = ReadSampleEntry(track, entry, entryStart, entryEnd, scanLimit, depth);
        // Has to be reset before the next round, since another emplace_back may move the entry it
        // points to.
        currentDescription_ = nullptr;
        if (outcome == Outcome::Fail || invalid)
            return Outcome::Fail;
        in.Seek(entryEnd);
    }
    currentDescription_ = nullptr;
    // Counted once per box, also when the loop stopped at a damaged entry.
    ++CurrentTrack()->tableCount;
    return Outcome::Continue;
}

MP4File::Outcome MP4File::ReadSampleEntry(TrackInfo& track, SampleDescription& entry, int64_t entryStart,
                                          int64_t entryEnd, int64_t scanLimit, int depth)
{
    Input& in = *input_;
    const uint32_t format = entry.format;
    auto nestedBoxes = [&](uint32_t code) {
        // Looks for the box by its code instead of walking to it, because extra fields may lie in
        // between. Without a hit the entry is simply left without a configuration.
        const int64_t hit = in.Find(in.Tell(), entryEnd, code);
        if (hit < 0 || depth + 1 >= kMaxBoxDepth)
            return Outcome::Continue;
        // The hit is the position of the type, and the box starts with its size 4 bytes earlier.
        in.Seek(hit - 4);
        return ParseBoxes(scanLimit, entryEnd, depth + 1) ? Outcome::Continue : Outcome::Fail;
    };

    if (format == FourCC("avc1") || format == FourCC("h264") || format == FourCC("H264")) {
        track.video = true;
        // The 16 bytes of the common part are already read; 16 predefined and reserved ones follow
        // before the width.
        in.Skip(16);
        uint32_t width = 0, height = 0;
        if (!in.U16(width) || !in.U16(height))
            return Outcome::Continue;
        const auto& m = track.matrix;
        const int64_t w = width, h = height;
        // The matrix holds 16.16 fixed-point factors, and 0x8000 adds a half before dividing. A
        // width of 1920 with a factor of 0x8000, one half, gives 960. A matrix that turns the
        // picture brings in the height through m[3]. The track header must come first for its
        // matrix to count.
        entry.width = static_cast<int32_t>((w * m[0] + h * m[3] + 0x8000) / 65536);
        entry.height = static_cast<int32_t>((w * m[1] + h * m[4] + 0x8000) / 65536);
        displayWidth = entry.width;
        displayHeight = entry.height;
        // A stored duration may be any 63-bit value: the milliseconds stop
        // at the largest one.
        const int64_t seconds = movieTimeScale == 0 ? 0 : movieDuration / movieTimeScale;
        // The division comes first, so only whole seconds count: a duration of 2500 at scale 1000
        // gives 2000. It also keeps the multiplication in range for long durations.
        movieDurationMs = seconds > std::numeric_limits<int64_t>::max() / 1000 ? std::numeric_limits<int64_t>::max()
                                                                                : seconds * 1000;
        in.Skip(8);
        uint32_t dataSize = 1, frameCount = 0, predefined = 0;
        // These fixed values serve as a check of the layout. An entry that fails it stays in the
        // list with its size, but its track is not marked usable here.
        if (!in.U32(dataSize) || dataSize != 0 || !in.U16(frameCount) || frameCount != 1)
            return Outcome::Continue;
        in.Skip(32 + 2);
        if (!in.U16(predefined) || predefined != 0xFFFF)
            return Outcome::Continue;
        if (format == FourCC("avc1")) {
            // The fixed fields of a video entry take 86 bytes: 16 common, 16 reserved, 4 for the
            // size, 8 for the resolution, 4 reserved, 2 for the frame count, 32 for the name, 2
            // for the depth and 2 at the end.
            const int64_t fixedEnd = entryStart + 86;
            // A box needs 8 bytes for its header, so anything less cannot hold a configuration.
            if (entryEnd - fixedEnd > 7) {
                in.Seek(fixedEnd);
                return nestedBoxes(FourCC("avcC"));
            }
        } else {
            // These two formats count as video without a configuration. An avc1 track becomes
            // usable only through ReadAvcConfiguration.
            track.usable = true;
            videoFound = true;
        }
        return Outcome::Continue;
    }
    if (format == FourCC("mp4a") || format == FourCC(".mp3")) {
        track.audio = true;
        uint32_t version = 0, channels = 0, sampleSize = 0, rate = 0;
        if (!in.U16(version))
            return Outcome::Continue;
        in.Skip(6);
        if (!in.U16(channels) || !in.U16(sampleSize))
            return Outcome::Continue;
        in.Skip(4);
        if (!in.U32(rate))
            return Outcome::Continue;
        entry.channels = static_cast<uint16_t>(channels);
        entry.sampleSize = static_cast<uint16_t>(sampleSize);
        // The rate is 16.16 fixed point: 0xAC440000 divided by 65536 is 44100.
        entry.sampleRate = rate / 65536.0;
        // Only the first audio found makes its track usable, so later MP3 tracks are recorded but
        // not chosen.
        if (format == FourCC(".mp3") && !audioFound) {
            audioFound = true;
            track.usable = true;
        }
        // Version 1 of the sound entry adds four 4-byte fields before any boxes.
        if (version == 1)
            in.Skip(16);
        // ReadEsds may then replace the rate and channels set above with those from the decoder
        // configuration.
        if (format == FourCC("mp4a"))
            return nestedBoxes(FourCC("esds"));
        return Outcome::Continue;
    }
    if (format == FourCC("gif ") || format == FourCC("jpeg") || format == FourCC("png ")) {
        track.usable = true;
        imageFound = true;
        return Outcome::Continue;
    }
    if (format == FourCC("text")) {
        // Unlike audio, text and image tracks all become usable, however many there are.
        track.text = track.usable = true;
        textFound = true;
        return Outcome::Continue;
    }
    if (format == FourCC("tx3g")) {
        track.text = track.usable = true;
        ReadTimedText(entry, entryEnd);
        textFound = true;
        return Outcome::Continue;
    }
    if (format == FourCC("amf0") || format == FourCC("amf3")) {
        // As with audio, only the first data track is marked usable.
        if (!dataFound) {
            dataFound = true;
            track.usable = true;
        }
    }
    return Outcome::Continue;
}

void MP4File::ReadTimedText(SampleDescription& entry, int64_t entryEnd)
{
    Input& in = *input_;
    TimedText& t = entry.text;
    uint32_t v[16] = {};
    const int widths[16] = {4, 1, 1, 4, 2, 2, 2, 2, 2, 2, 2, 1, 1, 4, 0, 0};
    // All 14 fields are read before any is stored, so a cut-off entry leaves the defaults
    // untouched instead of half a record.
    for (int i = 0; i < 14; ++i) {
        if (!in.Number(widths[i], v[i]))
            return;
    }
    t.displayFlags = v[0];
    // Narrowing to the field's own width brings the sign back: the byte 0xFF becomes -1. The same
    // holds for the 16-bit box edges below.
    t.horizontalJustification = static_cast<int8_t>(v[1]);
    t.verticalJustification = static_cast<int8_t>(v[2]);
    t.backgroundColor = v[3];
    t.top = static_cast<int16_t>(v[4]);
    t.left = static_cast<int16_t>(v[5]);
    t.bottom = static_cast<int16_t>(v[6]);
    t.right = static_cast<int16_t>(v[7]);
    t.startChar = static_cast<uint16_t>(v[8]);
    t.endChar = static_cast<uint16_t>(v[9]);
    t.fontId = static_cast<uint16_t>(v[10]);
    t.faceStyle = static_cast<uint8_t>(v[11]);
    t.fontSize = static_cast<uint8_t>(v[12]);
    t.textColor = v[13];
    // Steps over the size and type of the font table box, whose count comes next.
    in.Skip(8);
    uint32_t count = 0;
    if (!in.U16(count))
        return;
    for (uint32_t i = 0; i < count && in.Tell() < entryEnd; ++i) {
        uint32_t id = 0, length = 0;
        if (!in.U16(id) || !in.U8(length))
            return;
        std::string name(length, '\0');
        // The name must end inside the entry, or it would take in bytes of the next one. Fonts
        // read before that stay in the list.
        if (in.Tell() + length > entryEnd || !in.Bytes(name.data(), length))
            return;
        t.fonts.push_back({static_cast<uint16_t>(id), std::move(name)});
    }
}

MP4File::Outcome MP4File::ReadAvcConfiguration(int64_t bodyStart, int64_t boxEnd)
{
    Input& in = *input_;
    // Only the place and length in the stream are kept, not the bytes; they are set even when the
    // check below fails.
    currentDescription_->configPosition = bodyStart;
    currentDescription_->configSize = boxEnd - bodyStart;
    uint8_t head[4];
    if (!in.Bytes(head, 4))
        return Outcome::Continue;
    // The first byte is the configuration version. Another version fails the parse without marking
    // the file invalid.
    if (head[0] != 1)
        return Outcome::Fail;
    // Each configuration overwrites these two, while supportedAVCFound stays with the first
    // supported one. With several video tracks the profile is that of the last one read.
    avcProfile = head[1];
    avcLevel = head[3];
    if (!supportedAVCFound && IsAVCProfileSupported(avcProfile)) {
        if (TrackInfo* track = CurrentTrack())
            track->usable = true;
        supportedAVCFound = true;
        videoFound = true;
    }
    return Outcome::Continue;
}

MP4File::Outcome MP4File::ReadEsds(int64_t boxEnd)
{
    Input& in = *input_;
    TrackInfo* track = CurrentTrack();
    if (!track) {
        invalid = true;
        return Outcome::Continue;
    }
    // Descriptor lengths use seven bits per byte, and a set top bit says another byte follows, up
    // to four. The bytes 80 80 80 22 in hex give 34, as does 22 alone.
    auto length = [&](uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint32_t byte = 0;
            if (!in.U8(byte))
                return false;
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                break;
        }
        return true;
    };
    uint32_t version = 0, tag = 0, size = 0;
    if (!in.U8(version) || version != 0)
        return Outcome::Continue;
    in.Skip(3);
    if (!in.U8(tag))
        return Outcome::Continue;
    // Tag 3 wraps the decoder configuration with a length, a 2-byte number and a byte of flags.
    // Without it only 2 bytes are skipped before tag 4 is expected.
    if (tag == 3) {
        if (!length(size))
            return Outcome::Continue;
        in.Skip(3);
    } else {
        in.Skip(2);
    }
    if (!in.U8(tag) || tag != 4 || !length(size))
        return Outcome::Continue;
    // The object type takes 1 byte, the stream type and buffer size 4, and the two bit rates 8.
    in.Skip(13);
    if (!in.U8(tag) || tag != 5 || !length(size) || size > 0xFFFFF)
        return Outcome::Continue;
    currentDescription_->configPosition = in.Tell();
    currentDescription_->configSize = size;
    // Five bytes are enough for the longest case: 5 bits of type, 4 of index, 24 of written-out
    // rate and 4 of channels make 37.
    uint8_t bytes[5] = {};
    // The smallest of the declared size, the buffer and the rest of the box, so a size that is too
    // large does not read past the box.
    const int64_t available = std::min<int64_t>({size, 5, boxEnd - in.Tell()});
    if (available <= 0 || !in.Bytes(bytes, available))
        return Outcome::Continue;
    // The bytes 12 10 in hex, for instance, read as type 2, index 4 (44100) and 2 channels.
    BitReader bits(bytes, static_cast<size_t>(available));
    uint32_t objectType = 0;
    if (!bits.Read(5, objectType))
        return Outcome::Continue;
    aacObjectType = objectType;
    // AAC Main, LC and SBR. For another type the number is kept, but rate and channels stay as the
    // sample entry gave them and the track is not made usable here.
    if (objectType != 1 && objectType != 2 && objectType != 5)
        return Outcome::Continue;
    uint32_t index = 0, frequency = 0, channels = 0;
    if (!bits.Read(4, index))
        return Outcome::Continue;
    if (index == 15) {
        if (!bits.Read(24, frequency))
            return Outcome::Continue;
    } else {
        frequency = kAacRates[index];
    }
    if (!bits.Read(4, channels))
        return Outcome::Continue;
    currentDescription_->sampleRate = frequency;
    currentDescription_->channels = static_cast<uint16_t>(channels);
    if (!aacAudioFound) {
        track->usable = true;
        aacAudioFound = true;
        audioFound = true;
    }
    return Outcome::Continue;
}

// All these tables share one header, so the first switch picks the flag and entry size, and the
// second reads the entries into the matching vector.
MP4File::Outcome MP4File::ReadTable(uint32_t type, int64_t boxEnd)
{
    Input& in = *input_;
    TrackInfo* track = CurrentTrack();
    if (!track)
        return Outcome::Continue;
    bool* seen = nullptr;
    int64_t entrySize = 0;
    switch (type) {
    case FourCC("stts"):
        seen = &track->timeToSampleSeen;
        entrySize = 8;
        break;
    case FourCC("ctts"):
        seen = &track->compositionSeen;
        entrySize = 8;
        break;
    case FourCC("stsc"):
        seen = &track->sampleToChunkSeen;
        entrySize = 12;
        break;
    case FourCC("stco"):
        seen = &track->chunkOffsetsSeen;
        entrySize = 4;
        break;
    case FourCC("co64"):
        // Shares its flag with stco, so a track with both 32-bit and 64-bit offsets counts as
        // having a repeated table.
        seen = &track->chunkOffsetsSeen;
        entrySize = 8;
        break;
    default:
        seen = &track->syncSeen;
        entrySize = 4;
        break;
    }
    // The flag is set only after the header was accepted. A table with a count of 0 is ignored and
    // may still be followed by a real one.
    if (*seen) {
        invalid = true;
        return Outcome::Continue;
    }
    uint32_t version = 0, count = 0;
    if (!in.U8(version) || version != 0)
        return Outcome::Continue;
    in.Skip(3);
    if (!in.U32(count) || count < 1 || count > kMaxTableEntries)
        return Outcome::Continue;
    *seen = true;
    // What the box can hold bounds the table as much as its count does.
    const int64_t entries = std::min<int64_t>(count, std::max<int64_t>(0, (boxEnd - in.Tell()) / entrySize));
    uint32_t a = 0, b = 0, c = 0;
    int64_t wide = 0;
    switch (type) {
    case FourCC("stts"):
        // `entries` is already cut to the box, so a count of a million with 80 bytes left reserves
        // 10 pairs and not a million.
        track->timeToSample.reserve(static_cast<size_t>(entries));
        // A time step with its top bit set would be negative and is stored as 0, so decode times
        // never run backwards because of it.
        for (int64_t i = 0; i < entries && in.U32(a) && in.U32(b); ++i)
            track->timeToSample.push_back({a, static_cast<int32_t>(b) < 0 ? 0u : b});
        ++track->tableCount;
        break;
    case FourCC("ctts"):
        // Offsets are signed and kept so. Neither this table nor the sync table adds to
        // tableCount, as a track can do without them.
        track->compositionOffsets.reserve(static_cast<size_t>(entries));
        for (int64_t i = 0; i < entries && in.U32(a) && in.U32(b); ++i)
            track->compositionOffsets.push_back({a, static_cast<int32_t>(b)});
        break;
    case FourCC("stsc"): {
        uint64_t total = 0;
        // One more than read, for the closing entry added below.
        track->sampleToChunk.reserve(static_cast<size_t>(entries) + 1);
        for (int64_t i = 0; i < entries && in.U32(a) && in.U32(b) && in.U32(c); ++i) {
            // The file counts chunks from 1, while chunkOffsets is indexed from 0.
            track->sampleToChunk.push_back({static_cast<int64_t>(a) - 1, b, c});
            total += b;
        }
        // Checked on the plain sum of the samples-per-chunk fields, without regard to how many
        // chunks each entry covers.
        if (total > 0xFFFFFF) {
            invalid = true;
            return Outcome::Continue;
        }
        // Closes the table. CountSeekables applies an entry only when another follows it, so
        // without this one the last real entry would be lost; -1 matches no chunk.
        track->sampleToChunk.push_back({-1, 0, 0});
        ++track->tableCount;
        break;
    }
    case FourCC("stco"):
        track->chunkOffsets.reserve(static_cast<size_t>(entries));
        for (int64_t i = 0; i < entries && in.U32(a); ++i)
            track->chunkOffsets.push_back(a);
        ++track->tableCount;
        break;
    case FourCC("co64"):
        track->chunkOffsets.reserve(static_cast<size_t>(entries));
        for (int64_t i = 0; i < entries && in.I64(wide); ++i) {
            // An offset of 2^63 or more would be negative and makes the file invalid.
            if (wide < 0) {
                invalid = true;
                return Outcome::Continue;
            }
            track->chunkOffsets.push_back(wide);
        }
        ++track->tableCount;
        break;
    default:
        // Only the sample number is in the file; CountSeekables fills in the time and offset once
        // the other tables are known.
        track->syncSamples.reserve(static_cast<size_t>(entries));
        for (int64_t i = 0; i < entries && in.U32(a); ++i)
            track->syncSamples.push_back({a, 0, 0});
        break;
    }
    return Outcome::Continue;
}

MP4File::Outcome MP4File::ReadSampleSizes(int64_t bodyStart, int64_t boxEnd)
{
    Input& in = *input_;
    TrackInfo* track = CurrentTrack();
    if (!track || track->sampleSizesSeen) {
        invalid = true;
        return Outcome::Continue;
    }
    uint32_t version = 0, constant = 0, count = 0;
    if (!in.U8(version) || version != 0)
        return Outcome::Continue;
    in.Skip(3);
    if (!in.U32(constant) || !in.U32(count))
        return Outcome::Continue;
    track->sampleSizesSeen = true;
    // 12 bytes of the body hold the version, flags, common size and count. A body of 52 bytes
    // leaves room for 10 sizes, whatever the count says.
    const int64_t room = std::max<int64_t>(0, (boxEnd - bodyStart - 12) / 4);
    const int64_t sizes = std::min<int64_t>(count, room);
    // A common size needs no list, but without one at least a single size must be present.
    if ((constant == 0 && sizes == 0) || sizes > kMaxSampleSizes || constant >= 0x1000000) {
        invalid = true;
        return Outcome::Continue;
    }
    if (constant != 0) {
        // One element then stands for every sample, and users of the list must look at
        // constantSampleSize before they index it.
        track->sampleSizes.assign(1, constant);
        track->constantSampleSize = true;
    } else {
        track->sampleSizes.reserve(static_cast<size_t>(sizes));
        uint32_t size = 0;
        for (int64_t i = 0; i < sizes && in.U32(size); ++i)
            track->sampleSizes.push_back(size);
    }
    ++track->tableCount;
    return Outcome::Continue;
}

// Goes through two levels: each item names what is described, and the data boxes inside hold the
// values, each becoming a MetadataItem. The limit on items is tested on both levels.
void MP4File::ReadMetadataList(int64_t boxEnd)
{
    Input& in = *input_;
    while (static_cast<int>(metadata.size()) < kMaxMetadataItems && boxEnd - in.Tell() >= 8) {
        const int64_t itemStart = in.Tell();
        uint32_t itemSize = 0, itemType = 0;
        if (!in.U32(itemSize) || !in.U32(itemType))
            return;
        // Items hold at least their own header, or the list would not move on.
        if (itemSize < 8 || itemSize > boxEnd - itemStart)
            return;
        const int64_t itemEnd = itemStart + itemSize;
        while (static_cast<int>(metadata.size()) < kMaxMetadataItems && itemEnd - in.Tell() > 7) {
            const int64_t childStart = in.Tell();
            uint32_t childSize = 0, childType = 0;
            if (!in.U32(childSize) || !in.U32(childType) || childSize < 8 || childSize > itemEnd - childStart)
                break;
            const int64_t childEnd = childStart + childSize;
            uint32_t wellKnown = 0;
            if (childType == FourCC("data") && in.U32(wellKnown)) {
                // These two items are read as text, whatever type they declare.
                if (itemType == FourCC("egid") || itemType == FourCC("purl"))
                    wellKnown = 1;
                // Skips the 4 bytes of locale between the type and the value.
                in.Skip(4);
                const int64_t left = std::max<int64_t>(0, childEnd - in.Tell());
                MetadataItem item;
                item.itemType = itemType;
                item.dataType = wellKnown;
                bool counts = true;
                // Appends one big-endian number of 1 to 4 bytes, and reports false when nothing is
                // left, which ends the list of type 21.
                auto value = [&](int64_t bytes) {
                    uint8_t raw[4] = {};
                    if (bytes <= 0 || !in.Bytes(raw, bytes))
                        return false;
                    uint64_t v = 0;
                    for (int64_t i = 0; i < bytes; ++i)
                        v = (v << 8) | raw[i];
                    // Signed, in as many bytes as it has.
                    const int shift = static_cast<int>(64 - 8 * bytes);
                    // Shifting up and back down copies the sign bit: the single byte FF moves by
                    // 56 and comes back as -1, not 255.
                    item.values.push_back(static_cast<int64_t>(v << shift) >> shift);
                    return true;
                };
                switch (wellKnown) {
                case 21:
                    // Up to 64 numbers of 4 bytes each; the last may be shorter if the box ends.
                    while (item.values.size() < 64 && childEnd - in.Tell() > 0 &&
                           value(std::min<int64_t>(4, childEnd - in.Tell()))) {
                    }
                    break;
                case 13:
                case 14:
                    // Binary values are cut at 4 MiB. If the cut length still cannot be read, the
                    // item stays with an empty value.
                    item.binary.resize(static_cast<size_t>(std::min<int64_t>(left, 0x400000)));
                    if (!in.Bytes(item.binary.data(), static_cast<int64_t>(item.binary.size())))
                        item.binary.clear();
                    break;
                case 1:
                    item.text.resize(static_cast<size_t>(std::min<int64_t>(left, 0xFFFF)));
                    if (!in.Bytes(item.text.data(), static_cast<int64_t>(item.text.size())))
                        item.text.clear();
                    break;
                case 0:
                    // Both hold 2 unused bytes, then a number and a total: disc 1 of 2 gives the
                    // values 1 and 2.
                    if ((itemType == FourCC("disk") || itemType == FourCC("trkn")) && left >= 6) {
                        uint32_t number = 0, total = 0;
                        in.Skip(2);
                        if (in.U16(number) && in.U16(total)) {
                            item.values.push_back(number);
                            item.values.push_back(total);
                        }
                    } else if (left < 257) {
                        if (value(std::min<int64_t>(4, childEnd - in.Tell())))
                            value(std::min<int64_t>(4, childEnd - in.Tell()));
                    }
                    break;
                default:
                    // Data of another type is dropped, so it does not use up a place in the list.
                    counts = false;
                    break;
                }
                if (counts)
                    metadata.push_back(std::move(item));
            }
            // Needed because values may be cut or left unread; the next child starts where the
            // size of this one says.
            in.Seek(childEnd);
        }
        in.Seek(itemEnd);
    }
}

void MP4File::ReadTextAtom(uint32_t type, int64_t boxEnd)
{
    Input& in = *input_;
    if (static_cast<int>(metadata.size()) >= kMaxMetadataItems)
        return;
    uint32_t version = 0, language = 0;
    if (!in.U8(version) || version != 0)
        return;
    in.Skip(3);
    if (!in.U16(language))
        return;
    MetadataItem item;
    item.itemType = type;
    item.dataType = 1;
    item.language = static_cast<uint16_t>(language);
    // The text is all that is left of the box, at most 65535 bytes, and empty when the position is
    // already past the end.
    item.text.resize(static_cast<size_t>(std::clamp<int64_t>(boxEnd - in.Tell(), 0, 0xFFFF)));
    if (!in.Bytes(item.text.data(), static_cast<int64_t>(item.text.size())))
        return;
    metadata.push_back(std::move(item));
}

MP4File::Outcome MP4File::ReadChapters(int64_t boxEnd)
{
    Input& in = *input_;
    // Chapters are kept for the whole file, yet the box is accepted only after a track has
    // started.
    if (!CurrentTrack()) {
        invalid = true;
        return Outcome::Continue;
    }
    // The first chapter list counts and later ones are passed over.
    if (chaptersSeen)
        return Outcome::Continue;
    uint32_t version = 0;
    if (!in.U8(version))
        version = 0;
    if (version != 0)
        return Outcome::Continue;
    chaptersSeen = true;
    in.Skip(3);
    uint32_t count = 0;
    if (!in.U8(count))
        return Outcome::Continue;
    // The count is a single byte, so there are at most 255 chapters. Those read before the data
    // ends stay in the list.
    for (uint32_t i = 0; i < count && in.Tell() < boxEnd; ++i) {
        int64_t start = 0;
        uint32_t length = 0;
        if (!in.I64(start))
            break;
        if (start < 0) {
            invalid = true;
            return Outcome::Continue;
        }
        if (!in.U8(length))
            break;
        std::string title(length, '\0');
        if (!in.Bytes(title.data(), length))
            break;
        chapters.push_back({start, std::move(title)});
    }
    return Outcome::Continue;
}

void MP4File::ReadDownloadInfo(int64_t boxEnd)
{
    Input& in = *input_;
    if (downloadSeen_) {
        invalid = true;
        return;
    }
    downloadSeen_ = true;
    uint32_t version = 0;
    if (!in.U8(version) || version != 0)
        return;
    in.Skip(3);
    const int64_t rest = boxEnd - in.Tell();
    // Each pair takes 8 bytes. A rest that does not divide evenly is ignored, while no pair at all
    // or too many make the file invalid.
    if (rest < 0 || rest % 8 != 0)
        return;
    const int64_t pairs = rest / 8;
    if (pairs == 0 || pairs > kMaxDownloadPairs) {
        invalid = true;
        return;
    }
    downloadPairs.reserve(static_cast<size_t>(pairs));
    uint32_t rate = 0, delay = 0;
    for (int64_t i = 0; i < pairs && in.U32(rate) && in.U32(delay); ++i)
        downloadPairs.push_back({rate, delay});
}

int64_t MP4File::CountSeekables()
{
    seekableCount = 0;
    for (TrackInfo& track : tracks) {
        // A track missing a needed table, not chosen for use or without chunks adds nothing and
        // keeps its sync samples as read.
        if (!track.Complete() || !track.usable || track.chunkOffsets.empty())
            continue;
        // Prefix sums of the sample sizes give a sample's offset in its chunk.
        std::vector<int64_t> sizeSums;
        if (!track.constantSampleSize) {
            // One longer than the sizes: 10, 20 and 30 give the sums 0, 10, 30 and 60, so entry n
            // is the size of the first n samples.
            sizeSums.resize(track.sampleSizes.size() + 1);
            for (size_t i = 0; i < track.sampleSizes.size(); ++i)
                sizeSums[i + 1] = sizeSums[i] + track.sampleSizes[i];
        }
        // Hostile tables can make these sums overflow: they wrap, unsigned.
        auto sizesBefore = [&](int64_t sample) -> uint64_t { // samples counted from 0
            if (track.constantSampleSize)
                return static_cast<uint64_t>(sample) * track.sampleSizes[0];
            // The chunk table may speak of more samples than there are sizes; the index then stays
            // at the last sum.
            return sizeSums[static_cast<size_t>(std::clamp<int64_t>(sample, 0, static_cast<int64_t>(sizeSums.size()) - 1))];
        };
        // The decode time of a sample: the deltas of every earlier one.
        size_t run = 0;
        int64_t runFirst = 0; // first sample of the run
        uint64_t runTime = 0; // decode time of the run's first sample
        // Remembers the run it ended in, so rising samples need one pass over the table and a step
        // back starts again. With 3 samples of 10 and then 2 of 20, sample 4 is at 30 + 20 = 50.
        auto decodeTime = [&](int64_t sample) -> int64_t {
            const auto& runs = track.timeToSample;
            if (runs.empty())
                return 0;
            // A single run applies to every sample, even past its own count; with several runs the
            // last one is extended in the same way.
            if (runs.size() == 1)
                return static_cast<int64_t>(static_cast<uint64_t>(sample) * runs[0].delta);
            if (sample < runFirst) {
                run = 0;
                runFirst = 0;
                runTime = 0;
            }
            while (run + 1 < runs.size() && sample >= runFirst + runs[run].count) {
                runTime += static_cast<uint64_t>(runs[run].count) * runs[run].delta;
                runFirst += runs[run].count;
                ++run;
            }
            return static_cast<int64_t>(runTime + static_cast<uint64_t>(sample - runFirst) * runs[run].delta);
        };

        const auto& entries = track.sampleToChunk;
        size_t index = 0;
        int64_t samplesPerChunk = 0;
        int64_t firstSample = 0; // of the chunk, from 0
        size_t nextSync = 0;
        for (size_t chunk = 0; chunk < track.chunkOffsets.size(); ++chunk) {
            // When several entries start at the same chunk, the last one applies.
            while (index + 1 < entries.size() && entries[index].firstChunk == entries[index + 1].firstChunk)
                ++index;
            // An entry holds until the chunk where the next starts. With 3 samples from chunk 0
            // and 1 from chunk 2, chunks 0 and 1 have 3 and later ones have 1.
            if (index + 1 < entries.size() && entries[index].firstChunk == static_cast<int64_t>(chunk)) {
                samplesPerChunk = entries[index].samplesPerChunk;
                ++index;
            }
            if (track.syncSamples.empty()) {
                seekableCount += samplesPerChunk;
            } else {
                // nextSync goes on from chunk to chunk, so each sync sample is visited once, which
                // relies on their rising order.
                while (nextSync < track.syncSamples.size()) {
                    const int64_t sample = static_cast<int64_t>(track.syncSamples[nextSync].number) - 1;
                    // The sample lies in a later chunk and is kept for that round.
                    if (sample >= firstSample + samplesPerChunk)
                        break;
                    // A number below the chunk's first sample, such as 0, is passed over without a
                    // time or offset.
                    if (sample >= firstSample) {
                        SyncSample& sync = track.syncSamples[nextSync];
                        sync.decodeTime = decodeTime(sample);
                        // The chunk's offset plus the samples before this one in it. For a chunk
                        // at 1000 starting with sample 2, and sizes 10, 20, 30, 40, sample 3 is at
                        // 1000 + 60 - 30 = 1030.
                        sync.offset = static_cast<int64_t>(static_cast<uint64_t>(track.chunkOffsets[chunk]) +
                                                           sizesBefore(sample) - sizesBefore(firstSample));
                    }
                    ++nextSync;
                }
                seekableCount += samplesPerChunk;
            }
            firstSample += samplesPerChunk;
        }
    }
    // These additions are made once for the file, not for each track.
    if (supportedAVCFound)
        seekableCount += 2;
    if (aacAudioFound)
        seekableCount += 1;
    return seekableCount;
}

} // namespace MP4FILE

bool IsMPEG4File(const unsigned short* path)
{
    MP4FILE::KestoFileString name;
    name.setUTF16(path);
    MP4FILE::ReadFileIO file(name);
    if (!file.Open())
        return false;
    MP4FILE::MP4File reader;
    // The result is not used: a file counts as soon as a supported configuration was found, even
    // if a later box was damaged. The limit is the file size, so the moov may stand anywhere in
    // the file.
    reader.Parse(&file, file.Size(), -1);
    // The profile is tested again because it belongs to the last configuration read, while the
    // flag may come from an earlier one.
    return reader.supportedAVCFound && MP4FILE::MP4File::IsAVCProfileSupported(reader.avcProfile);
}
