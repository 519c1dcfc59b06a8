// The MP4 reader: walks the boxes of an ISO base media file (MP4, F4V, MOV,
// 3GP and the like) and collects what the video import needs to know without
// decoding anything: tracks and their kinds, display matrices, time scales,
// sample descriptions (H.264, AAC, MP3, timed text, still images, AMF data),
// the sample tables, metadata items, progressive-download pairs and
// chapters. Its main question, asked through `IsMPEG4File`: does the file
// hold an H.264 video track with a decoder configuration of a supported
// profile?
//
// Numbers in the file are big-endian. Reads go through a buffer over the
// stream; the reader never writes. Every table is bounded before it is
// allocated, and container boxes nest at most kMaxBoxDepth deep.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mp4/MP4FileIO.h"

namespace MP4FILE {

class MP4File {
public:
    static constexpr int kMaxTracks = 64;
    static constexpr int kMaxMetadataItems = 256;
    static constexpr uint32_t kMaxSampleDescriptions = 149796;
    static constexpr uint32_t kMaxTableEntries = 1398101;
    static constexpr uint32_t kMaxSampleSizes = 0x400000;
    static constexpr uint32_t kMaxDownloadPairs = 0x1FFFFF;
    static constexpr int kMaxBoxDepth = 32;

    struct TimedText {
        uint32_t displayFlags = 0;
        int8_t horizontalJustification = 0;
        int8_t verticalJustification = 0;
        uint32_t backgroundColor = 0; // RGBA
        int16_t top = 0, left = 0, bottom = 0, right = 0;
        uint16_t startChar = 0, endChar = 0, fontId = 0;
        uint8_t faceStyle = 0, fontSize = 0;
        uint32_t textColor = 0; // RGBA
        struct Font {
            uint16_t id = 0;
            std::string name;
        };
        std::vector<Font> fonts;
    };

    struct SampleDescription {
        uint32_t format = 0;
        uint32_t dataReference = 0;
        uint16_t channels = 0;
        uint16_t sampleSize = 0;
        double sampleRate = 0;
        int32_t width = 0;
        int32_t height = 0;
        int64_t configPosition = 0;
        int64_t configSize = 0;
        TimedText text;
    };

    struct SampleToChunk {
        int64_t firstChunk = 0; // from 0; -1 for the closing entry
        uint32_t samplesPerChunk = 0;
        uint32_t descriptionIndex = 0;
    };

    struct TimeToSample {
        uint32_t count = 0;
        uint32_t delta = 0;
    };

    struct CompositionOffset {
        uint32_t count = 0;
        int32_t offset = 0;
    };

    struct SyncSample {
        uint32_t number = 0; // from 1
        int64_t decodeTime = 0;
        int64_t offset = 0;
    };

    struct TrackInfo {
        void Clear() { *this = TrackInfo(); }
        bool Complete() const { return tableCount >= 6; }

        bool video = false, audio = false, text = false, usable = false;
        std::array<int32_t, 9> matrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
        int tableCount = 0;
        std::vector<SampleDescription> descriptions;
        std::vector<SampleToChunk> sampleToChunk; // with its closing entry
        std::vector<uint32_t> sampleSizes;        // one entry for a constant size
        bool constantSampleSize = false;
        std::vector<int64_t> chunkOffsets;
        std::vector<TimeToSample> timeToSample;
        std::vector<CompositionOffset> compositionOffsets;
        std::vector<SyncSample> syncSamples;
        uint32_t timeScale = 0;
        int64_t mediaDuration = 0;
        uint16_t language = 0;

        // Which boxes the track has had, for the second-of-a-kind rules.
        bool mediaHeaderSeen = false, descriptionsSeen = false, timeToSampleSeen = false,
             compositionSeen = false, sampleToChunkSeen = false, sampleSizesSeen = false,
             chunkOffsetsSeen = false, syncSeen = false;
    };

    struct MetadataItem {
        uint32_t itemType = 0;
        uint32_t dataType = 0; // 1 text, 13 JPEG, 14 PNG, 21 signed integer, 0 implicit
        std::vector<int64_t> values; // at most 64
        std::string text;             // at most 0xFFFF bytes
        std::vector<uint8_t> binary;  // at most 0x400000 bytes
        uint16_t language = 0;
    };

    struct Chapter {
        int64_t start = 0;
        std::string title; // at most 255 bytes
    };

    struct DownloadPair {
        uint32_t rate = 0;
        uint32_t initialDelay = 0;
    };

    MP4File();
    virtual ~MP4File();
    MP4File(const MP4File&) = delete;
    MP4File& operator=(const MP4File&) = delete;

    // Parses the stream. Called with end = -1: clears the reader and parses
    // the stream whole, answering whether a supported AVC video track was
    // found or the movie box was read completely. With a real end: parses
    // the boxes from the stream's position up to it.
    bool Parse(BaseIO* io, int64_t scanLimit, int64_t end);

    static int64_t GetSize(BaseIO* io);
    static bool IsAVCProfileSupported(uint32_t profile);
    // Fills the sync samples' times and offsets; the seekable count.
    int64_t CountSeekables();
    void Clear();

    // Results.
    bool invalid = false;
    bool complete = false;
    bool aacAudioFound = false, supportedAVCFound = false, videoFound = false, audioFound = false,
         dataFound = false, textFound = false, imageFound = false;
    bool movieHeaderSeen = false, trackHeaderSeen = false, mediaHeaderSeen = false;
    uint32_t avcProfile = 0, avcLevel = 0;
    uint32_t aacObjectType = 0;
    int32_t displayWidth = 0, displayHeight = 0;
    int64_t movieDurationMs = 0;
    uint32_t movieTimeScale = 0;
    int64_t movieDuration = 0;
    int64_t moovPosition = 0;
    int64_t seekableCount = 0;
    std::vector<DownloadPair> downloadPairs;
    bool chaptersSeen = false;
    std::vector<Chapter> chapters;
    std::vector<MetadataItem> metadata;
    std::vector<TrackInfo> tracks;

private:
    class Input;
    enum class Outcome { Continue, Stop, Fail };

    bool ParseBoxes(int64_t scanLimit, int64_t end, int depth);
    Outcome HandleBox(uint32_t type, int64_t start, int64_t boxEnd, int64_t headerSize, int64_t scanLimit,
                      int depth);
    TrackInfo* CurrentTrack();
    Outcome ReadMovieHeader(int64_t boxEnd);
    Outcome ReadTrackHeader();
    Outcome ReadMediaHeader();
    Outcome ReadSampleDescriptions(int64_t boxEnd, int64_t scanLimit, int depth);
    Outcome ReadSampleEntry(TrackInfo& track, SampleDescription& entry, int64_t entryStart, int64_t entryEnd,
                            int64_t scanLimit, int depth);
    Outcome ReadAvcConfiguration(int64_t bodyStart, int64_t boxEnd);
    Outcome ReadEsds(int64_t boxEnd);
    void ReadTimedText(SampleDescription& entry, int64_t entryEnd);
    Outcome ReadTable(uint32_t type, int64_t boxEnd);
    Outcome ReadSampleSizes(int64_t bodyStart, int64_t boxEnd);
    void ReadMetadataList(int64_t boxEnd);
    void ReadTextAtom(uint32_t type, int64_t boxEnd);
    Outcome ReadChapters(int64_t boxEnd);
    void ReadDownloadInfo(int64_t boxEnd);
    // The position of the first `pattern` in [from, to), or -1.
    int64_t Search(int64_t from, int64_t to, uint32_t pattern);

    std::unique_ptr<Input> input_;
    SampleDescription* currentDescription_ = nullptr;
    bool downloadSeen_ = false;
};

} // namespace MP4FILE

// Whether the file at the UTF-16 path holds an H.264 video track of a
// supported profile (66, 77, 100 or 110).
bool IsMPEG4File(const unsigned short* path);
