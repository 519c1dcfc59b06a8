/*
 * Packs files into a zip archive, extracts an archive into a folder, lists its entries and reads
 * single entries into memory, using minizip. Packing writes a temporary file beside the target and
 * renames it once it is complete. Extraction splits each entry name into components, refuses names
 * that lead outside the destination, and checks the folders step by step before it opens the file.
 * CZipFile keeps one handle open whose current entry is shared by its reading methods, so each
 * lookup starts again at the first entry. Failures come back as false or go through
 * ThrowFileError.
 */
#include "minizip/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <unzip.h>
#include <zip.h>

#include "revozodod/Errors.h"
#include "revozodod/UTF.h"

namespace {

using revozodod::filesupport::ThrowFileError;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

constexpr std::size_t kBlock = 8192;

std::string Reason(int error)
{
    return std::strerror(error);
}

// Lets a unique_ptr close the archive on every way out, an exception during extraction included.
struct UnzipCloser {
    void operator()(void* handle) const
    {
        if (handle)
            unzClose(handle);
    }
};
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;

// The current entry's information and its name, read into a buffer sized to
// the name.
bool CurrentEntry(unzFile handle, unz_file_info64& info, std::string& name)
{
    // The first call fetches the length of the name, the second the name itself; the extra byte in
    // the buffer is for the terminating zero.
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::vector<char> buffer(static_cast<std::size_t>(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(handle, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return false;
    // Assigned by length, so that a zero byte inside the name survives and EntryComponents can
    // refuse it.
    name.assign(buffer.data(), static_cast<std::size_t>(info.size_filename));
    return true;
}

// An entry's date for the archive: the file's modification time in local
// time; a time before 1980 (which the format cannot hold) as 1980-01-01.
zip_fileinfo EntryInfo(const std::string& source)
{
    zip_fileinfo info{};
    struct stat st {};
    std::tm local{};
    // A file that cannot be examined gets time 0, which lies before 1980 and so ends as
    // 1980-01-01.
    const std::time_t when = ::stat(source.c_str(), &st) == 0 ? st.st_mtime : 0;
    // tm_year counts from 1900, so 80 stands for 1980.
    if (!::localtime_r(&when, &local) || local.tm_year < 80) {
        local = std::tm{};
        local.tm_mday = 1;
        local.tm_year = 80;
    }
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return info;
}

// The entry's date as a time: local time, daylight saving decided by the
// system; a year above 1900 is a full year.
std::time_t EntryTime(const tm_unz& date)
{
    std::tm t{};
    t.tm_sec = static_cast<int>(date.tm_sec);
    t.tm_min = static_cast<int>(date.tm_min);
    t.tm_hour = static_cast<int>(date.tm_hour);
    t.tm_mday = static_cast<int>(date.tm_mday);
    t.tm_mon = static_cast<int>(date.tm_mon);
    // A date of 2024 becomes 124, the form mktime expects; a date already given as 124 stays as it
    // is.
    t.tm_year = date.tm_year > 1900 ? static_cast<int>(date.tm_year) - 1900 : static_cast<int>(date.tm_year);
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The components of an entry name ("\" read as "/", empty and "."
// components dropped); false for a name that would leave the destination:
// empty, absolute, holding a zero byte or a ".." component.
bool EntryComponents(std::string name, std::vector<std::string>& parts, bool& folder)
{
    parts.clear();
    // Done before the checks, so that "\x" counts as absolute and "..\x" is caught as a ".."
    // component.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    // Noted here because the split below drops the empty component behind a trailing slash.
    folder = name.back() == '/';
    std::size_t start = 0;
    // "a//b/./c" gives a, b and c. The last component ends at the size of the name, which puts
    // start one past it and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Refused even where the name would stay inside, as in "a/../b".
        if (part == "..")
            return false;
        parts.push_back(std::move(part));
    }
    return true;
}

// Makes the first `count` components as folders below `root` (a real
// folder), one step at a time, so that no step passes through anything but a
// real folder: a symbolic link (to a folder or not) or a file on the way
// refuses the name. `path` ends as the last folder's path.
bool MakeFoldersInside(const std::string& root, const std::vector<std::string>& parts, std::size_t count,
                       std::string& path)
{
    // For the root "/" the path starts empty, or the first component would give "//name".
    path = root == "/" ? std::string() : root;
    for (std::size_t i = 0; i < count; ++i) {
        path += '/';
        path += parts[i];
        struct stat st {};
        // lstat looks at the link itself where stat would follow it, so a link to a folder fails
        // the S_ISDIR test below.
        if (::lstat(path.c_str(), &st) != 0) {
            // EEXIST is no failure: another process may have made the name since the lstat. The
            // second lstat then judges whatever stands there.
            if (errno != ENOENT || (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST))
                return false;
            if (::lstat(path.c_str(), &st) != 0)
                return false;
        }
        if (!S_ISDIR(st.st_mode))
            return false;
    }
    // Happens for the root "/" when there are no components to add.
    if (path.empty())
        path = "/";
    return true;
}

// write may take fewer bytes than asked, so the rest is offered again; a call interrupted by a
// signal is repeated.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// kStop ends the whole extraction in Unzip, not just the current entry.
enum class Extracted { kDone, kStop };

// Extracts the current entry; kStop when it failed.
Extracted ExtractCurrent(unzFile handle, const std::string& root)
{
    unz_file_info64 info{};
    std::string name;
    if (!CurrentEntry(handle, info, name))
        return Extracted::kStop;
    std::vector<std::string> parts;
    bool folder = false;
    if (!EntryComponents(name, parts, folder))
        return Extracted::kStop;
    std::string path;
    // A name such as "." has no components left; it makes nothing and counts as done.
    if (folder || parts.empty())
        return MakeFoldersInside(root, parts, parts.size(), path) ? Extracted::kDone : Extracted::kStop;
    // Opened before any folder is made, so that an entry minizip cannot open leaves nothing on the
    // disk. From here on every way out has to close the entry.
    if (unzOpenCurrentFile(handle) != UNZ_OK)
        return Extracted::kStop;
    if (!MakeFoldersInside(root, parts, parts.size() - 1, path)) {
        unzCloseCurrentFile(handle);
        return Extracted::kStop;
    }
    const std::string target = (path == "/" ? std::string() : path) + "/" + parts.back();
    // Never through a link: an existing link at the target fails the open.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved first, because closing the entry may change errno.
        const int error = errno;
        unzCloseCurrentFile(handle);
        ThrowFileError("Cannot write the extracted file", UTF8to16(target), Reason(error));
    }
    char block[kBlock];
    bool ok = true;
    for (;;) {
        // Zero is the end of the entry's data, a negative number an error.
        const int read = unzReadCurrentFile(handle, block, static_cast<unsigned>(sizeof block));
        if (read == 0)
            break;
        if (read < 0 || !WriteAll(fd, block, static_cast<std::size_t>(read))) {
            ok = false;
            break;
        }
    }
    // Closing the entry checks its data against the recorded checksum.
    if (unzCloseCurrentFile(handle) != UNZ_OK)
        ok = false;
    // The times are set after the last write, since a later write would move the modification time
    // again.
    if (ok) {
        const std::time_t when = EntryTime(info.tmu_date);
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ::futimens(fd, times);
    }
    // Some file systems report a failed write only on closing, so this result counts as well.
    if (::close(fd) != 0)
        ok = false;
    // A partial or damaged file is removed; the folders made on the way to it stay.
    if (!ok) {
        ::unlink(target.c_str());
        return Extracted::kStop;
    }
    return Extracted::kDone;
}

}  // namespace

// The caller owns the result and frees it with delete[]. The extra byte carries the terminating
// zero.
char* ConvertCStringPathToCharBuffer(const CString& path)
{
    const std::string utf8 = path.ToUtf8();
    char* buffer = new char[utf8.size() + 1];
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    return buffer;
}

// ---------------------------------------------------------------------------
// CZipArchive

bool CZipArchive::Zip(const std::vector<File>& files, const File& archiveFile, const Dir* baseDir)
{
    std::string base;
    if (baseDir) {
        // The closing slash makes the prefix test below match whole folder names: with the base
        // "/a/b/", the file "/a/bc/f" is not taken as lying inside.
        base = UTF16to8(baseDir->FullPath());
        if (base.empty() || base.back() != '/')
            base += '/';
    }
    const std::string target = UTF16to8(archiveFile.FullPath());
    // It lies in the target's own folder because rename cannot cross file systems; the process
    // number keeps two processes from writing the same file.
    const std::string temporary = target + ".tmp" + std::to_string(::getpid());
    zipFile archive = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!archive) {
        std::remove(temporary.c_str());
        return false;
    }
    bool ok = true;
    try {
        for (const File& file : files) {
            const std::string source = UTF16to8(file.FullPath());
            std::string name;
            // With the base "/a/b/", "/a/b/c/d.txt" is stored as "c/d.txt". A file outside the
            // base, or any file when there is none, goes in under its bare name.
            if (baseDir && source.size() > base.size() && source.compare(0, base.size(), base) == 0)
                name = source.substr(base.size());
            else
                name = UTF16to8(file.GetName());
            std::ifstream in(source, std::ios::binary);
            if (!in)
                ThrowFileError("Cannot read the file to zip", file.FullPath(), Reason(errno));
            const zip_fileinfo info = EntryInfo(source);
            // 0xFFFFFFFF is itself the zip64 mark for a size stored elsewhere, so it already
            // counts as large. minizip has to be told before the entry's data is written.
            const bool large = file.Size() >= 0xFFFFFFFFull;
            if (zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                      large ? 1 : 0) != ZIP_OK) {
                ok = false;
                // The other files are still gone through although the archive will be discarded,
                // so an unreadable one among them still raises its error.
                continue;
            }
            char block[kBlock];
            bool written = true;
            // The last read usually comes up short and sets the fail state, which ends the loop;
            // gcount tells how many bytes it still delivered. A file of exactly 8192 bytes takes a
            // second read that yields none.
            while (in) {
                in.read(block, sizeof block);
                const std::streamsize got = in.gcount();
                if (got > 0 && zipWriteInFileInZip(archive, block, static_cast<unsigned>(got)) != ZIP_OK) {
                    written = false;
                    break;
                }
            }
            // Reaching the end sets the eof and fail bits but not this one, which stands for a
            // real read error.
            if (in.bad())
                ThrowFileError("Cannot read the file to zip", file.FullPath());
            // The close comes first in the condition, so that the entry is closed even when
            // writing it failed.
            if (zipCloseFileInZip(archive) != ZIP_OK || !written)
                ok = false;
        }
    } catch (...) {
        // The handle is released and the temporary file removed before the exception goes on; the
        // target has not been touched.
        zipClose(archive, nullptr);
        std::remove(temporary.c_str());
        throw;
    }
    // Closing writes the central directory, without which the entries cannot be found, so a
    // failure here spoils the whole archive.
    if (zipClose(archive, nullptr) != ZIP_OK)
        ok = false;
    // rename replaces an existing target in one step, so an older archive stays in place until the
    // new one is complete.
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// True means that the archive could be opened and the destination was ready, even if an entry then
// stopped the extraction. Callers who need to know that nothing is missing have to pass
// everyEntry. Files extracted before the stop remain.
bool CZipArchive::Unzip(const File& archiveFile, const Dir& destination, bool* everyEntry)
{
    if (everyEntry)
        *everyEntry = false;
    if (!archiveFile.Exists())
        return false;
    UnzipHandle archive(unzOpen64(UTF16to8(archiveFile.FullPath()).c_str()));
    if (!archive)
        return false;
    const std::string folder = destination.FullPath().empty() ? "/" : UTF16to8(destination.FullPath());
    std::error_code error;
    // The error is not looked at here: canonical sets it anew and fails if the folder does not
    // exist.
    std::filesystem::create_directories(folder, error);
    // Links in the destination's own path are resolved here, so MakeFoldersInside starts from a
    // real folder and refuses links only below it.
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        ThrowFileError("Cannot create the folder to extract into", destination.FullPath(), error.message());
    const std::string rootText = root.string();
    bool complete = true;
    int step = unzGoToFirstFile(archive.get());
    for (; step == UNZ_OK; step = unzGoToNextFile(archive.get()))
        if (ExtractCurrent(archive.get(), rootText) == Extracted::kStop) {
            complete = false;
            break;
        }
    // The loop also ends when minizip cannot step to the next entry; only the end-of-list code
    // shows that the directory was gone through completely.
    if (everyEntry)
        *everyEntry = complete && step == UNZ_END_OF_LIST_OF_FILE;
    return true;
}

// All or nothing: on every failure the list is emptied, so a caller never sees part of an
// archive's directory.
bool CZipArchive::ListEntries(const File& archiveFile, std::vector<ListedEntry>& entries, std::size_t maxEntries)
{
    entries.clear();
    if (!archiveFile.Exists())
        return false;
    UnzipHandle archive(unzOpen64(UTF16to8(archiveFile.FullPath()).c_str()));
    if (!archive)
        return false;
    int step = unzGoToFirstFile(archive.get());
    for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
        unz_file_info64 info{};
        std::string name;
        // Tested with a further entry at hand, so an archive of exactly maxEntries passes: with a
        // limit of 2, the third entry refuses the list.
        if (entries.size() >= maxEntries || !CurrentEntry(archive.get(), info, name)) {
            entries.clear();
            return false;
        }
        // The name is passed on as stored, without the checks of EntryComponents, and the size is
        // the recorded one, not a measured one.
        entries.push_back({name, info.uncompressed_size});
    }
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        entries.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// CZipFile

CZipFile::CZipFile(const CString& path)
{
    Open(path);
}

CZipFile::~CZipFile()
{
    Close();
}

void CZipFile::Close()
{
    if (m_handle)
        unzClose(m_handle);
    m_handle = nullptr;
    m_path.Empty();
}

// The archive held before is closed first, so it is gone even when the new one cannot be opened.
bool CZipFile::Open(const CString& path)
{
    Close();
    if (!revozodod::filesupport::File(path.Str()).Exists())
        return false;
    m_handle = unzOpen64(path.ToUtf8().c_str());
    if (!m_handle)
        return false;
    // Set only on success, so the path is empty whenever there is no handle.
    m_path = path;
    return true;
}

bool CZipFile::UnzipToBytes(const CString& entryName, std::string& bytes)
{
    bytes.clear();
    if (!m_handle)
        return false;
    // Entries are compared exactly, each name read whole (a lookup by the
    // library compares names cut to its buffer).
    const std::string wanted = entryName.ToUtf8();
    unz_file_info64 info{};
    bool found = false;
    for (int step = unzGoToFirstFile(m_handle); step == UNZ_OK; step = unzGoToNextFile(m_handle)) {
        std::string name;
        if (!CurrentEntry(m_handle, info, name))
            return false;
        // If the archive holds the name twice, the first entry is taken. Stopping here also leaves
        // the handle on that entry and info describing it.
        found = name == wanted;
        if (found)
            break;
    }
    // The recorded size is tested before the buffer is resized, so that a huge one is refused
    // without the memory being asked for.
    if (!found || info.uncompressed_size > kMaxEntryInMemory)
        return false;
    if (unzOpenCurrentFile(m_handle) != UNZ_OK)
        return false;
    bytes.resize(static_cast<std::size_t>(info.uncompressed_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB is asked for at a time, which keeps the count within the library's
        // unsigned argument and int result; an entry of 2.5 MiB takes at least three calls.
        const std::size_t want = std::min(bytes.size() - done, std::size_t(1) << 20);
        const int read = unzReadCurrentFile(m_handle, bytes.data() + done, static_cast<unsigned>(want));
        if (read <= 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    // After a full read the close compares the checksum, so data of the right length but wrong
    // content is refused too.
    const bool closed = unzCloseCurrentFile(m_handle) == UNZ_OK;
    if (done != bytes.size() || !closed) {
        bytes.clear();
        return false;
    }
    return true;
}

// There is no kMaxEntryInMemory test here, because no more than limit bytes are held however large
// the entry is.
bool CZipFile::UnzipPrefix(const CString& entryName, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    if (!m_handle)
        return false;
    const std::string wanted = entryName.ToUtf8();
    unz_file_info64 info{};
    bool found = false;
    for (int step = unzGoToFirstFile(m_handle); step == UNZ_OK; step = unzGoToNextFile(m_handle)) {
        std::string name;
        if (!CurrentEntry(m_handle, info, name))
            return false;
        found = name == wanted;
        if (found)
            break;
    }
    if (!found || unzOpenCurrentFile(m_handle) != UNZ_OK)
        return false;
    // An entry shorter than the limit is read whole and counts as success: a limit of 100 on an
    // entry of 40 bytes gives 40.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(limit, info.uncompressed_size));
    bytes.resize(want);
    std::size_t done = 0;
    while (done < want) {
        const int read = unzReadCurrentFile(m_handle, bytes.data() + done, static_cast<unsigned>(want - done));
        if (read <= 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    // Closing early reports a CRC mismatch for an entry not read to its end:
    // only the bytes read count here.
    unzCloseCurrentFile(m_handle);
    // When reading stops early, the bytes that did arrive are kept although the answer is false.
    bytes.resize(done);
    return done == want;
}

// On success the caller owns data and frees it with delete[]. An empty entry succeeds too, with
// data null and size 0, so the return value has to be tested, not the pointer.
bool CZipFile::UnzipToBuffer(const CString& entryName, unsigned char*& data, unsigned int& size)
{
    data = nullptr;
    size = 0;
    std::string bytes;
    if (!UnzipToBytes(entryName, bytes))
        return false;
    if (!bytes.empty()) {
        data = new unsigned char[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
    }
    size = static_cast<unsigned int>(bytes.size());
    return true;
}

// On failure text keeps its old value.
bool CZipFile::UnzipToString(const CString& entryName, CString& text)
{
    std::string bytes;
    if (!UnzipToBytes(entryName, bytes))
        return false;
    text = CString::FromUtf8(bytes);
    return true;
}

// The bytes are handed on as stored, with no check that they are UTF-8. On failure text is left
// empty, unlike in UnzipToString.
bool CZipFile::UnzipToUTF8String(const CString& entryName, std::string& text)
{
    return UnzipToBytes(entryName, text);
}
