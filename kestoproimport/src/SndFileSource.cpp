/*
 * Opens a sound through libsndfile, from a path or from a block of memory served by callbacks, and
 * hands out its frames interleaved or split by channel. Both public opens end in Open, which has
 * given parameters checked and then lets InitForRead obtain the handle and copy the stream's
 * properties. The reads for each sample type share two templates, where the split form runs the
 * interleaved one and sorts its result. Each path into the library asks IsAvailable first, because
 * the function table is emptied when the library is unloaded.
 */
#include "kestoproimport/src/SndFileSource.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kestoproimport/src/SndFileLibrary.h"

namespace tuvo::lsf {

// The callbacks stand in the member order of SF_VIRTUAL_IO: length, seek, read, write, tell.
Source::VIOHandler::VIOHandler(void* data, int64_t length)
    : data_(static_cast<uint8_t*>(data)), length_(length),
      io_{&VioGetFileLen, &VioSeek, &VioRead, &VioWrite, &VioTell}
{
}

Source::VIOHandler::~VIOHandler() = default;

sf_count_t Source::VIOHandler::VioGetFileLen(void* user)
{
    return static_cast<VIOHandler*>(user)->length_;
}

sf_count_t Source::VIOHandler::VioSeek(sf_count_t offset, int whence, void* user)
{
    auto* self = static_cast<VIOHandler*>(user);
    // Wrapping arithmetic: a hostile offset moves the position outside the
    // block, where reads answer 0, rather than overflowing.
    auto add = [](int64_t a, int64_t b) {
        return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    };
    switch (whence) {
    case SEEK_SET: self->position_ = offset; break;
    case SEEK_CUR: self->position_ = add(self->position_, offset); break;
    case SEEK_END: self->position_ = add(self->length_, offset); break;
    default: break;
    }
    return self->position_;
}

sf_count_t Source::VIOHandler::VioRead(void* buffer, sf_count_t count, void* user)
{
    auto* self = static_cast<VIOHandler*>(user);
    if (count < 0 || self->position_ < 0 || self->position_ >= self->length_)
        return 0;
    // The count is cut to what is left: at position 60 of a 64-byte block, a request for 100
    // copies 4 bytes and leaves the position at 64, where the next read answers 0.
    const int64_t n = std::min<int64_t>(count, self->length_ - self->position_);
    std::memcpy(buffer, self->data_ + self->position_, static_cast<size_t>(n));
    self->position_ += n;
    return n;
}

sf_count_t Source::VIOHandler::VioWrite(const void* buffer, sf_count_t count, void* user)
{
    auto* self = static_cast<VIOHandler*>(user);
    if (count < 0 || self->position_ < 0 || self->position_ >= self->length_)
        return 0;
    const int64_t n = std::min<int64_t>(count, self->length_ - self->position_);
    std::memcpy(self->data_ + self->position_, buffer, static_cast<size_t>(n));
    self->position_ += n;
    return n;
}

sf_count_t Source::VIOHandler::VioTell(void* user)
{
    return static_cast<VIOHandler*>(user)->position_;
}

Source::~Source()
{
    // The library's handle carries the handler's address as its user data, so the handle is closed
    // while the handler still exists.
    Close();
    virtualFile_.reset();
}

std::unique_ptr<Source> Source::Open(const CString& path, void* data, long long length, int sampleRate, int channels,
                                     int format, unsigned rawStartOffset, ExtendedErrorInfo& error)
{
    error.kind = ExtendedErrorInfo::kNone;
    auto source = std::make_unique<Source>();
    source->path_ = path;
    // One nonzero parameter is enough to have all three checked together; with none given, the
    // check is skipped and detection is left to the library.
    if (sampleRate != 0 || channels != 0 || format != 0) {
        SF_INFO check{};
        check.samplerate = sampleRate;
        check.channels = channels;
        check.format = format;
        if (!IsAvailable() || !Library().formatCheck(&check)) {
            error.kind = ExtendedErrorInfo::kBadParameters;
            // The caller gets an object here, not null, so a null test alone does not tell that
            // the open worked; IsOpen or the error kind does.
            return source;
        }
    }
    if (!source->InitForRead(data, length, sampleRate, channels, format, rawStartOffset, error))
        return nullptr;
    return source;
}

std::unique_ptr<Source> Source::OpenForRead(const CString& path, int sampleRate, int channels, int majorFormat,
                                            int encoding, int byteOrder, unsigned rawStartOffset,
                                            ExtendedErrorInfo& error)
{
    // A libsndfile format is one integer whose separate bit fields hold container, encoding and
    // byte order, so the parts combine with |.
    return Open(path, nullptr, 0, sampleRate, channels, majorFormat | encoding | byteOrder, rawStartOffset, error);
}

std::unique_ptr<Source> Source::OpenForRead(void* data, long long length, int sampleRate, int channels,
                                            int majorFormat, int encoding, int byteOrder, unsigned rawStartOffset,
                                            ExtendedErrorInfo& error)
{
    return Open(CString(), data, length, sampleRate, channels, majorFormat | encoding | byteOrder, rawStartOffset,
                error);
}

bool Source::InitForRead(void* data, long long length, int sampleRate, int channels, int format,
                         unsigned rawStartOffset, ExtendedErrorInfo& error)
{
    if (!IsAvailable()) {
        error.kind = ExtendedErrorInfo::kOpenFailed;
        return false;
    }
    const Functions& lib = Library();
    // The structure goes both ways: it carries the caller's parameters in and, after a successful
    // open, the stream's real properties out.
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    if (data && length >= 1) {
        virtualFile_ = std::make_unique<VIOHandler>(data, length);
        handle_ = lib.openVirtual(virtualFile_->Table(), SFM_READ, &info, virtualFile_.get());
    } else {
        handle_ = lib.open(path_.ToUtf8().c_str(), SFM_READ, &info);
    }
    if (!handle_) {
        // There is no handle to ask after a failed open, so the library is asked with null, which
        // answers for the last failure to open.
        error.libraryError = lib.error(nullptr);
        const bool unsupported = error.libraryError == SF_ERR_UNRECOGNISED_FORMAT || error.libraryError == 17 ||
                                 error.libraryError == 20;
        error.kind = unsupported ? ExtendedErrorInfo::kUnsupported : ExtendedErrorInfo::kOpenFailed;
        Close();
        return false;
    }
    frames_ = info.frames;
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
    format_ = info.format;
    sections_ = info.sections;
    seekable_ = info.seekable == 1;
    // The offset counts only for headerless data. For other containers rawStartOffset_ stays 0,
    // which also keeps ReadInterleaved from marking the source truncated.
    if (rawStartOffset != 0 && (format_ & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) {
        rawStartOffset_ = rawStartOffset;
        sf_count_t offset = rawStartOffset;
        lib.command(handle_, SFC_SET_RAW_START_OFFSET, &offset, sizeof(offset));
    }
    return true;
}

bool Source::Command(int command, int value)
{
    if (!IsAvailable() || !handle_)
        return false;
    // For the two settings used here the library answers the previous value, so false can mean
    // "was off" as well as "nothing is open".
    return Library().command(handle_, command, nullptr, value) != 0;
}

bool Source::SetNormFloat(bool on)
{
    return Command(SFC_SET_NORM_FLOAT, on ? SF_TRUE : SF_FALSE);
}

bool Source::SetScaleFloatIntRead(bool on)
{
    return Command(SFC_SET_SCALE_FLOAT_INT_READ, on ? SF_TRUE : SF_FALSE);
}

template <class T>
int Source::ReadInterleaved(long long startFrame, int frames, T* out)
{
    if (!IsAvailable())
        return -1;
    if (!handle_ || frames <= 0)
        return 0;
    const Functions& lib = Library();
    // A stream that cannot seek goes on from where the last read ended, and startFrame has no
    // effect on it.
    if (seekable_)
        lib.seek(handle_, startFrame, SEEK_SET);
    sf_count_t got = 0;
    if constexpr (std::is_same_v<T, short>)
        got = lib.readfShort(handle_, out, frames);
    else
        got = lib.readfFloat(handle_, out, frames);
    if (got < 0)
        got = 0;
    // With a raw start offset, fewer frames than asked for mark the source truncated, and
    // GetSampleCount then answers framesRead_ instead of the length found at opening.
    if (got < frames && rawStartOffset_ != 0)
        truncated_ = true;
    framesRead_ += got;
    return static_cast<int>(got);
}

template <class T>
int Source::ReadChannels(long long startFrame, int frames, T** channels)
{
    if (!IsAvailable())
        return -1;
    if (!handle_ || frames <= 0)
        return 0;
    const size_t count = static_cast<size_t>(channels_);
    // Frame f of channel c lies at f * count + c, so in stereo frame 3 of the right channel is
    // element 7. Only the frames really read are copied; the rest of the caller's buffers keeps
    // its old content.
    std::vector<T> interleaved(static_cast<size_t>(frames) * count, T{});
    const int got = ReadInterleaved(startFrame, frames, interleaved.data());
    for (size_t c = 0; c < count; ++c)
        for (int f = 0; f < got; ++f)
            channels[c][f] = interleaved[static_cast<size_t>(f) * count + c];
    return got;
}

int Source::GetShortAudioInterleaved(long long startFrame, int frames, short* out)
{
    return ReadInterleaved(startFrame, frames, out);
}

int Source::GetShortAudio(long long startFrame, int frames, short** channels)
{
    return ReadChannels(startFrame, frames, channels);
}

int Source::GetFloatAudio(long long startFrame, int frames, float** channels)
{
    return ReadChannels(startFrame, frames, channels);
}

bool Source::Close()
{
    path_ = CString();
    frames_ = 0;
    framesRead_ = 0;
    sampleRate_ = 0;
    format_ = 0;
    sections_ = 0;
    rawStartOffset_ = 0;
    seekable_ = false;
    channels_ = 1;
    if (!handle_)
        return true;
    SNDFILE* handle = handle_;
    // The member is cleared before the library is called, so a second Close finds nothing open and
    // answers true.
    handle_ = nullptr;
    // After Terminate the close pointer is null, so the handle is then dropped without a call and
    // that counts as success.
    return !IsAvailable() || Library().close(handle) == 0;
}

} // namespace tuvo::lsf
