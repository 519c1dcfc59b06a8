/*
 * Turns a path into an open file descriptor and reads exact byte counts from it, or from a block
 * of memory, behind one stream interface. Opening runs from the stored path text through
 * GetFSRefFromPath, which settles the separator style and checks the file, to a descriptor owned
 * by a RefNumWrapper. ReadFileIO passes seeks, reads and size queries straight to that wrapper and
 * answers -1 while it has none, so Open has to come first. KestoFileString keeps one source form
 * of the path and builds the others when asked.
 */
#include "mp4/MP4FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace MP4FILE {

// ---- KestoFileString ----

namespace {

Utf8Text CopyText(const Utf8Text& text)
{
    return text ? CreateStr(text.get()) : nullptr;
}

Utf16Text CopyText(const Utf16Text& text)
{
    if (!text)
        return nullptr;
    Utf16Text copy(new Utf16Unit[wstrlen(text.get()) + 1]);
    wstrcpy(copy.get(), text.get());
    return copy;
}

} // namespace

KestoFileString::KestoFileString() : utf8_(CreateStr("")) {}

KestoFileString::KestoFileString(const KestoFileString& other)
    : platform_(CopyText(other.platform_)), utf8_(CopyText(other.utf8_)), utf16_(CopyText(other.utf16_)),
      sourceIsUTF8_(other.sourceIsUTF8_)
{
}

KestoFileString& KestoFileString::operator=(const KestoFileString& other)
{
    if (this != &other) {
        platform_ = CopyText(other.platform_);
        utf8_ = CopyText(other.utf8_);
        utf16_ = CopyText(other.utf16_);
        sourceIsUTF8_ = other.sourceIsUTF8_;
    }
    return *this;
}

void KestoFileString::setUTF16(const Utf16Unit* text)
{
    // The old forms are freed before the text is read, so it must not point into this object's own
    // buffers. The UTF-16 text itself is not kept; getUTF16 rebuilds it from the UTF-8 form.
    freeAll();
    utf8_ = CopyUTF16to8(text, false);
    sourceIsUTF8_ = true;
}

void KestoFileString::setUTF8(const char* text)
{
    freeAll();
    utf8_ = CreateStr(text ? text : "");
    sourceIsUTF8_ = true;
}

void KestoFileString::setPlatform(const char* text)
{
    freeAll();
    platform_ = CreateStr(text ? text : "");
    sourceIsUTF8_ = false;
}

const char* KestoFileString::getUTF8()
{
    // A platform source is converted once and the result kept. The returned pointer belongs to
    // this object and dies when the path is set again, assigned or freed.
    if (!utf8_ && !sourceIsUTF8_ && platform_)
        utf8_ = CreateUTF8FromMBCS(platform_.get(), kEncodingPlatform, false, 0);
    return utf8_.get();
}

const Utf16Unit* KestoFileString::getUTF16()
{
    if (!utf16_) {
        const char* utf8 = getUTF8();
        if (utf8)
            utf16_ = CopyUTF8to16(utf8);
    }
    return utf16_.get();
}

bool KestoFileString::isEmpty() const
{
    // Looks at the source form alone, because the derived forms may not have been built yet.
    const Utf8Text& source = sourceIsUTF8_ ? utf8_ : platform_;
    return !source || !source[0];
}

void KestoFileString::freeAll()
{
    platform_.reset();
    utf8_.reset();
    utf16_.reset();
}

// ---- paths ----

PathStyle PathStyleOf(const Utf16Unit* path)
{
    // The first separator found decides: "a/b:c" is Posix and "a:b/c" is Colon. A null path ends
    // up as Colon too.
    for (const Utf16Unit* unit = path; unit && *unit; ++unit) {
        if (*unit == u':')
            return PathStyle::Colon;
        if (*unit == u'/')
            return PathStyle::Posix;
    }
    return PathStyle::Colon;
}

bool GetFSRefFromPath(KestoFileString& path, bool isFolder, std::string& reference)
{
    const char* utf8 = path.getUTF8();
    if (!utf8 || !*utf8)
        return false;
    std::string resolved = utf8;
    // "Movies:clip.mp4" becomes "Movies/clip.mp4". In a Posix path a colon stays, as it is part of
    // a name there.
    if (PathStyleOf(path.getUTF16()) == PathStyle::Colon) {
        for (char& c : resolved) {
            if (c == ':')
                c = '/';
        }
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a file counts as a file. `reference` is left
    // untouched unless this check passes.
    if (::stat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode) != isFolder)
        return false;
    reference = std::move(resolved);
    return true;
}

// ---- RefNumWrapper ----

RefNumWrapper::RefNumWrapper(int descriptor, std::string deleteOnDestroy)
    : descriptor_(descriptor), deleteOnDestroy_(std::move(deleteOnDestroy))
{
}

RefNumWrapper::~RefNumWrapper()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    // An empty name keeps the file on disk; ReadFileIO passes one for that reason.
    if (!deleteOnDestroy_.empty())
        ::unlink(deleteOnDestroy_.c_str());
}

int64_t RefNumWrapper::Tell()
{
    const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t RefNumWrapper::Size()
{
    // fstat gives the size without moving the read position, which seeking to the end would do.
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

int64_t RefNumWrapper::Seek(int64_t offset, EKestoFileSeek origin)
{
    const int whence = origin == kSeekStart ? SEEK_SET : origin == kSeekEnd ? SEEK_END : SEEK_CUR;
    const off_t position = ::lseek(descriptor_, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t RefNumWrapper::Read(void* buffer, int64_t count)
{
    if (count < 0)
        return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    int64_t done = 0;
    // A single read may deliver fewer bytes than asked, so the loop goes on until the count is
    // met. After -1 the buffer may be partly filled and the position moved, so seek before trying
    // again.
    while (done < count) {
        const ssize_t got = ::read(descriptor_, out + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1; // an error, or the end of the file before the count
        done += got;
    }
    return done;
}

int64_t RefNumWrapper::Write(const void* buffer, int64_t count)
{
    if (count < 0)
        return -1;
    const auto* in = static_cast<const unsigned char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(descriptor_, in + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        // Bytes written by earlier rounds stay in the file although the call reports -1.
        if (put <= 0)
            return -1;
        done += put;
    }
    return done;
}

int64_t RefNumWrapper::Append(const void* buffer, int64_t count)
{
    // The position is not restored afterwards: it stays behind the appended bytes.
    if (Seek(0, kSeekEnd) < 0)
        return -1;
    return Write(buffer, count);
}

// ---- ReadFileIO ----

ReadFileIO::ReadFileIO(const KestoFileString& path) : path_(path) {}

ReadFileIO::~ReadFileIO()
{
    std::lock_guard lock(mutex_);
    file_.reset();
}

// Runs with the mutex held by Open. On failure file_ stays empty, and that is what Open tests.
bool ReadFileIO::FileOpenMP4()
{
    std::string reference;
    if (!GetFSRefFromPath(path_, false, reference))
        return false;
    const int descriptor = ::open(reference.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    file_ = std::make_unique<RefNumWrapper>(descriptor, std::string());
    return true;
}

bool ReadFileIO::Open()
{
    std::lock_guard lock(mutex_);
    // A file that is already open keeps its position, while opening again after Close starts at
    // byte 0.
    if (!file_)
        FileOpenMP4();
    return file_ != nullptr;
}

void ReadFileIO::Close()
{
    std::lock_guard lock(mutex_);
    file_.reset();
}

int64_t ReadFileIO::Seek(int64_t offset, EKestoFileSeek origin)
{
    return file_ ? file_->Seek(offset, origin) : -1;
}

int64_t ReadFileIO::Read(void* buffer, int64_t count)
{
    return file_ ? file_->Read(buffer, count) : -1;
}

int64_t ReadFileIO::Write(const void*, int64_t)
{
    return -1;
}

int64_t ReadFileIO::Tell()
{
    return file_ ? file_->Tell() : -1;
}

int64_t ReadFileIO::Size()
{
    return file_ ? file_->Size() : -1;
}

bool ReadFileIO::IsOpen()
{
    return file_ != nullptr;
}

// ---- MemoryIO ----

MemoryIO::MemoryIO(const void* data, size_t size)
    : data_(static_cast<const unsigned char*>(data)), size_(static_cast<int64_t>(size))
{
}

bool MemoryIO::Open()
{
    // Neither Open nor Close touches the position, so a reopened stream goes on where it was.
    open_ = true;
    return true;
}

void MemoryIO::Close()
{
    open_ = false;
}

int64_t MemoryIO::Seek(int64_t offset, EKestoFileSeek origin)
{
    if (!open_)
        return -1;
    const int64_t base = origin == kSeekStart ? 0 : origin == kSeekEnd ? size_ : position_;
    // The base is not negative, so just a positive offset can overflow the sum. A position beyond
    // the end is accepted here, and the next Read then fails.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return -1;
    position_ = base + offset;
    return position_;
}

int64_t MemoryIO::Read(void* buffer, int64_t count)
{
    // Comparing with the bytes left avoids a sum that could overflow; the test of position_ before
    // it keeps the difference from being negative. With size 10 and position 8, a count of 2
    // succeeds, while 3 gives -1 and leaves the position at 8.
    if (!open_ || count < 0 || position_ > size_ || count > size_ - position_)
        return -1;
    if (count > 0)
        std::memcpy(buffer, data_ + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t MemoryIO::Write(const void*, int64_t)
{
    return -1;
}

int64_t MemoryIO::Tell()
{
    return open_ ? position_ : -1;
}

int64_t MemoryIO::Size()
{
    return open_ ? size_ : -1;
}

bool MemoryIO::IsOpen()
{
    return open_;
}

} // namespace MP4FILE
