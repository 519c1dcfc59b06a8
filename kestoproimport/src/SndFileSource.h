// A sound source over the run-time loaded sound-file library: a file or a
// block of memory opened for reading, whose frames come as 16-bit or float
// samples. Nothing here shows anything: failures come back as a null source
// and the error information.
#pragma once

#include <cstdint>
#include <memory>

#include <sndfile.h>

#include "mivrel/String.h"

namespace tuvo::lsf {

class Source {
public:
    struct ExtendedErrorInfo {
        enum Kind : int32_t { kNone = 0, kOpenFailed = 1, kBadParameters = 2, kUnsupported = 4 };
        int32_t kind = kNone;
        // The library's error number of a failed open.
        int32_t libraryError = 0;
    };

    // Serves a block of memory to the library as a file. Reads and writes
    // stay inside the block; it never grows and is not owned.
    class VIOHandler {
    public:
        VIOHandler(void* data, int64_t length);
        virtual ~VIOHandler();
        VIOHandler(const VIOHandler&) = delete;
        VIOHandler& operator=(const VIOHandler&) = delete;

        SF_VIRTUAL_IO* Table() { return &io_; }

        static sf_count_t VioGetFileLen(void* user);
        // Whence 0 sets, 1 moves by, 2 sets from the end; any other changes
        // nothing. Answers the position, which is not clamped.
        static sf_count_t VioSeek(sf_count_t offset, int whence, void* user);
        // 0 for a negative count or a position outside the block.
        static sf_count_t VioRead(void* buffer, sf_count_t count, void* user);
        static sf_count_t VioWrite(const void* buffer, sf_count_t count, void* user);
        static sf_count_t VioTell(void* user);

    private:
        uint8_t* data_;
        int64_t position_ = 0;
        int64_t length_;
        SF_VIRTUAL_IO io_;
    };

    Source() = default;
    virtual ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Opens a file, or `length` bytes of memory (kept by the caller while
    // the source lives). A zero parameter is not given; with none the
    // library detects the format. Null when the open failed; when the
    // library rejects the given parameters, an unopened source with the
    // error kind kBadParameters.
    static std::unique_ptr<Source> OpenForRead(const CString& path, int sampleRate, int channels, int majorFormat,
                                               int encoding, int byteOrder, unsigned rawStartOffset,
                                               ExtendedErrorInfo& error);
    static std::unique_ptr<Source> OpenForRead(void* data, long long length, int sampleRate, int channels,
                                               int majorFormat, int encoding, int byteOrder,
                                               unsigned rawStartOffset, ExtendedErrorInfo& error);

    bool IsOpen() const { return handle_ != nullptr; }
    int GetSampleRate() const { return sampleRate_; }
    int GetNumChannels() const { return channels_; }
    int GetFormat() const { return format_; }
    bool IsSeekable() const { return seekable_; }
    bool IsTruncated() const { return truncated_; }
    // Frames; the frames read once the source is truncated.
    long long GetSampleCount() const { return truncated_ ? framesRead_ : frames_; }

    // Float reads of integer data normalised to -1..1 (the library's
    // default) or left in the integer range.
    bool SetNormFloat(bool on);
    // Integer reads of float data scaled to the integer range.
    bool SetScaleFloatIntRead(bool on);

    // Each answers the frames read, -1 while the library is not available.
    int GetShortAudioInterleaved(long long startFrame, int frames, short* out);
    int GetShortAudio(long long startFrame, int frames, short** channels);
    int GetFloatAudio(long long startFrame, int frames, float** channels);

    // True when nothing was open or the library closed it without error.
    bool Close();

private:
    // Both opens: the library checks given parameters first.
    static std::unique_ptr<Source> Open(const CString& path, void* data, long long length, int sampleRate,
                                        int channels, int format, unsigned rawStartOffset, ExtendedErrorInfo& error);
    bool InitForRead(void* data, long long length, int sampleRate, int channels, int format,
                     unsigned rawStartOffset, ExtendedErrorInfo& error);
    bool Command(int command, int value);
    // Seeks to `startFrame`, reads `frames` interleaved frames and keeps
    // the counts.
    template <class T>
    int ReadInterleaved(long long startFrame, int frames, T* out);
    template <class T>
    int ReadChannels(long long startFrame, int frames, T** channels);

    CString path_;
    SNDFILE* handle_ = nullptr;
    std::unique_ptr<VIOHandler> virtualFile_;
    int64_t frames_ = 0;
    int64_t framesRead_ = 0;
    int32_t sampleRate_ = 0;
    int32_t channels_ = 1;
    int32_t format_ = 0;
    int32_t sections_ = 0;
    uint32_t rawStartOffset_ = 0;
    bool seekable_ = false;
    bool truncated_ = false;
};

} // namespace tuvo::lsf
