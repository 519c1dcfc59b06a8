/*
 * Keeps a container as a plain folder on disk, with its entries as files and folders below it.
 * Lookups find or make an entry state in the container's map, and entry handles and streams share
 * that state through shared pointers, so it outlives a closed container. The state holds a single
 * open file, which limits an entry to one stream at a time, whichever handle opened it. Written
 * bytes go to a temporary file and reach the entry's path only when the output stream is
 * destroyed, so callers must delete the stream to finish a write.
 */
#include "XKS/ExplodedXKSContainer.h"

#include "XKS/WadrelClient.h"

#include <ctime>
#include <filesystem>
#include <utime.h>

namespace wadr {

namespace stdfs = std::filesystem;

namespace {

// Links are not followed, so a link to a folder does not count as a folder. An error leaves a
// status of no known type, which also gives false.
bool IsFolderOnDisk(const std::string& path)
{
    std::error_code ec;
    return stdfs::is_directory(stdfs::symlink_status(path, ec));
}

bool IsFileOnDisk(const std::string& path)
{
    std::error_code ec;
    return stdfs::is_regular_file(stdfs::symlink_status(path, ec));
}

// The temporary file sits in the same folder, so the later rename stays within one file system and
// can replace the target in one step. "/w/a.txt" gives "/w/a.txt.~wdtmp".
std::string TempSibling(const std::string& path)
{
    return path + ".~wdtmp";
}

// Sets a file's modification time from a DOS stamp read as local time.
void ApplyStamp(const std::string& path, uint32_t stamp)
{
    int year, month, day, hour, minute, second;
    if (CXKSFile::DecodeModDateTime(stamp, year, month, day, hour, minute, second) != 0)
        return;
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applied on that date.
    when.tm_isdst = -1;
    std::time_t t = std::mktime(&when);
    if (t == static_cast<std::time_t>(-1))
        return;
    // The access time and the modification time are both set to the stamp.
    utimbuf times{t, t};
    utime(path.c_str(), &times);
}

// Reads through the file that openInputStream put in the shared state, and closes it on
// destruction, which frees the entry for its next stream.
class ExplodedXKSContainerInputStream : public xqelt::IQELTInputStream {
public:
    explicit ExplodedXKSContainerInputStream(std::shared_ptr<ExplodedXKSContainerEntryImpl> entry)
        : m_entry(std::move(entry))
    {
    }
    ~ExplodedXKSContainerInputStream() override
    {
        m_entry->closeFile();
        if (m_entry->stamp) {
            ApplyStamp(m_entry->fullPath, m_entry->stamp);
            m_entry->stamp = 0;
        }
    }
    uint64_t curPos() override
    {
        // The file can vanish under a live stream, since removing the entry closes it; the
        // position is then 0 and reads return no bytes.
        if (!m_entry->file)
            return 0;
        long position = std::ftell(m_entry->file);
        return position < 0 ? 0 : static_cast<uint64_t>(position);
    }
    size_t readBytes(uint8_t* buffer, size_t length) override
    {
        if (m_entry->removed || !m_entry->file)
            return 0;
        return std::fread(buffer, 1, length, m_entry->file);
    }

private:
    std::shared_ptr<ExplodedXKSContainerEntryImpl> m_entry;
};

// Writes beside the entry's file and puts the new file in place only when
// every byte was written, so a failed write never leaves a half file.
class ExplodedXKSContainer_OutputStream : public xqelt::IQELTOutputStream {
public:
    explicit ExplodedXKSContainer_OutputStream(std::shared_ptr<ExplodedXKSContainerEntryImpl> entry)
        : m_entry(std::move(entry))
    {
    }
    ~ExplodedXKSContainer_OutputStream() override
    {
        // Buffered bytes may fail to reach the disk only at the flush or the close, so both
        // results count before the new file may replace the old one.
        bool ok = !m_failed && m_entry->file && std::fflush(m_entry->file) == 0;
        bool hadFile = m_entry->file != nullptr;
        if (m_entry->file && std::fclose(m_entry->file) != 0)
            ok = false;
        m_entry->file = nullptr;
        if (hadFile) {
            std::string temp = TempSibling(m_entry->fullPath);
            std::error_code ec;
            if (ok && !m_entry->removed)
                stdfs::rename(temp, m_entry->fullPath, ec);
            // After a failed write or rename the temporary file goes, and a file already at the
            // entry's path keeps its old contents.
            if (!ok || m_entry->removed || ec)
                stdfs::remove(temp, ec);
        }
        // The stamp comes last because the path names the new file only after the rename, and
        // writing would have changed the time again. Clearing it keeps the next stream from
        // applying it a second time.
        if (m_entry->stamp) {
            ApplyStamp(m_entry->fullPath, m_entry->stamp);
            m_entry->stamp = 0;
        }
    }
    size_t writeBytes(const uint8_t* buffer, size_t length) override
    {
        if (m_entry->removed || !m_entry->file)
            return 0;
        size_t written = std::fwrite(buffer, 1, length, m_entry->file);
        // One short write spoils the whole file: the destructor then discards it even if later
        // writes succeed.
        if (written != length)
            m_failed = true;
        return written;
    }
    // Flushing reaches only the temporary file; nothing shows at the entry's path before the
    // stream is destroyed.
    void flush() override
    {
        if (m_entry->file)
            std::fflush(m_entry->file);
    }

private:
    std::shared_ptr<ExplodedXKSContainerEntryImpl> m_entry;
    bool m_failed = false;
};

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// --- entries ------------------------------------------------------------------

ExplodedXKSContainerEntryImpl::~ExplodedXKSContainerEntryImpl()
{
    closeFile();
}

// The pointer is cleared after closing because the input stream, a removal and the state's
// destructor may each call this for the same file.
void ExplodedXKSContainerEntryImpl::closeFile()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

// Removes the entry from disk first and marks the state afterwards. The state stays in the
// container's map as removed, so the walk skips it and other handles and streams on it see the
// change. Removing it again succeeds without touching the disk.
int32_t ExplodedXKSContainerEntry::remove()
{
    try {
        ExplodedXKSContainerEntryImpl& e = *m_impl;
        // An empty name would make the full path the container's own folder, so the disk is left
        // alone in that case.
        if (!e.removed && !e.name.empty()) {
            // The entry itself may be a link: the link goes, never what it points at.
            if (!IsSafeOnDisk(e.containerPath, e.name, true))
                return kCCFailure;
            std::string path = e.fullPath;
            for (char& c : path)
                if (c == '\\')
                    c = '/';
            // With a trailing slash, the system would resolve a link to its target instead of
            // reporting the link itself.
            if (!path.empty() && path.back() == '/')
                path.pop_back();
            std::error_code ec;
            stdfs::file_status status = stdfs::symlink_status(path, ec);
            e.closeFile();
            if (stdfs::is_directory(status))
                stdfs::remove_all(path, ec);  // does not follow links inside
            else if (stdfs::exists(status))
                stdfs::remove(path, ec);
            if (ec)
                return kCCFailure;
        }
        // A failure on disk has returned before this point, so such an entry keeps its name and
        // stays live.
        e.name.clear();
        e.fullPath.clear();
        e.type = kEntryTypeNone;
        e.removed = true;
        e.stamp = 0;
        return kCCOK;
    } catch (...) {
        return kCCFailure;
    }
}

int32_t ExplodedXKSContainerEntry::create()
{
    if (m_impl->type != kEntryTypeDirectory)
        return kCCWrongType;
    if (!IsSafeOnDisk(m_impl->containerPath, m_impl->name))
        return kCCFailure;
    std::error_code ec;
    stdfs::create_directories(m_impl->fullPath, ec);
    // What counts is whether the folder is there afterwards: an error is ignored if something else
    // made the folder in the meantime.
    return ec && !IsFolderOnDisk(m_impl->fullPath) ? kCCFailure : kCCOK;
}

// The size comes from the disk on each call. During a write it is still that of the previous file,
// or unknown if there was none, because the new bytes lie in the temporary file.
int32_t ExplodedXKSContainerEntry::getSize(uint64_t& size)
{
    if (m_impl->type != kEntryTypeFile)
        return kCCWrongType;
    std::error_code ec;
    uintmax_t value = stdfs::file_size(m_impl->fullPath, ec);
    if (ec)
        return kCCSizeUnknown;
    size = value;
    return kCCOK;
}

int32_t ExplodedXKSContainerEntry::getModDateTime(uint32_t& stamp)
{
    // Zero means that no stamp is held. One is held from the opening of an output stream that was
    // given a stamp until that stream is destroyed.
    if (!m_impl->stamp)
        return kCCFailure;
    stamp = m_impl->stamp;
    return kCCOK;
}

int32_t ExplodedXKSContainerEntry::openInputStream(xqelt::IQELTInputStream*& stream)
{
    if (m_impl->type != kEntryTypeFile)
        return kCCWrongType;
    if (m_impl->file)
        return kCCStreamOpen;
    // The path was checked at lookup, but the disk may have changed since, so it is checked again
    // right before opening.
    if (!IsSafeOnDisk(m_impl->containerPath, m_impl->name))
        return kCCFailure;
    m_impl->file = std::fopen(m_impl->fullPath.c_str(), "rb");
    if (!m_impl->file)
        return kCCFailure;
    stream = new ExplodedXKSContainerInputStream(m_impl);
    return kCCOK;
}

int32_t ExplodedXKSContainerEntry::openOutputStream(xqelt::IQELTOutputStream*& stream, const uint32_t* modStamp, bool)
{
    if (m_impl->type != kEntryTypeFile)
        return kCCWrongType;
    if (m_impl->file)
        return kCCStreamOpen;
    if (!IsSafeOnDisk(m_impl->containerPath, m_impl->name))
        return kCCFailure;
    // Opening truncates any leftover temporary file, while the entry's current file stays whole
    // until the stream ends.
    m_impl->file = std::fopen(TempSibling(m_impl->fullPath).c_str(), "w+b");
    if (!m_impl->file)
        return kCCFailure;
    if (modStamp)
        m_impl->stamp = *modStamp;
    stream = new ExplodedXKSContainer_OutputStream(m_impl);
    return kCCOK;
}

// --- container ------------------------------------------------------------------

void ExplodedXKSContainerImpl::open(CWadrel_Container_OpenMode mode)
{
    // Opening an open container changes nothing, not even its mode.
    if (m_open)
        return;
    if (!IsFolderOnDisk(m_id)) {
        std::error_code ec;
        // The error is not read, because the folder test below decides. Reading or updating a
        // container the list does not hold has already required the folder in openUnheld, so
        // creation serves new containers and reopened ones whose folder has gone.
        stdfs::create_directories(m_id, ec);
        if (!IsFolderOnDisk(m_id))
            return;  // stays closed; its operations fail on disk
    }
    m_open = true;
    m_mode = mode;
}

// Closing affects every handle, since they share the state. The entries are dropped from the map,
// but a stream or entry handle still in use keeps its own state alive and can finish. A reopened
// container starts with an empty list.
int32_t ExplodedXKSContainer::close()
{
    try {
        m_impl->m_open = false;
        m_impl->m_entries.clear();
        m_impl->m_cursorValid = false;
        return kCCOK;
    } catch (...) {
        return kCCFailure;
    }
}

// A missing, null or refused path is no failure: the result is kCCOK with the type left at
// kEntryTypeNone.
int32_t ExplodedXKSContainer::entryExists(const char* path, CustomContainerEntryType& type)
{
    try {
        type = kEntryTypeNone;
        if (!path)
            return kCCOK;
        auto it = m_impl->m_entries.find(path);
        // A live entry answers from the map even if nothing was created on disk yet; a removed one
        // falls through to the disk.
        if (it != m_impl->m_entries.end() && !it->second->removed) {
            type = it->second->type;
            return kCCOK;
        }
        if (!IsSafeOnDisk(m_impl->m_id, path))
            return kCCOK;
        std::string full = JoinContainerPath(m_impl->m_id, path);
        if (IsFolderOnDisk(full))
            type = kEntryTypeDirectory;
        else if (IsFileOnDisk(full))
            type = kEntryTypeFile;
        return kCCOK;
    } catch (...) {
        return kCCFailure;
    }
}

// A live entry in the map is returned without asking the disk, so `mustExist` matters only for
// names that are unknown or removed. The folder itself is not made here; that is left to create().
int32_t ExplodedXKSContainer::getDirectory(const char* path, ICustomContainerEntry*& entry, bool mustExist)
{
    try {
        if (!path)
            return kCCFailure;
        std::string name(path);
        if (!IsSafeOnDisk(m_impl->m_id, name))
            return kCCFailure;
        auto it = m_impl->m_entries.find(name);
        if (it != m_impl->m_entries.end() && !it->second->removed) {
            if (it->second->type != kEntryTypeDirectory)
                return kCCWrongType;
            entry = new ExplodedXKSContainerEntry(it->second);
            return kCCOK;
        }
        std::string full = JoinContainerPath(m_impl->m_id, name);
        if (mustExist && !IsFolderOnDisk(full))
            return kCCNotFound;
        std::shared_ptr<ExplodedXKSContainerEntryImpl> impl;
        // A removed entry's state is used again under the same key, so handles still held on it
        // become live along with the new one.
        if (it != m_impl->m_entries.end()) {
            impl = it->second;
            impl->saveAs = false;
        } else {
            impl = std::make_shared<ExplodedXKSContainerEntryImpl>();
            impl->saveAs = true;
            m_impl->m_entries.emplace(name, impl);
        }
        impl->name = name;
        impl->type = kEntryTypeDirectory;
        impl->removed = false;
        impl->stamp = 0;
        impl->fullPath = full;
        impl->containerPath = m_impl->m_id;
        impl->closeFile();
        entry = new ExplodedXKSContainerEntry(impl);
        return kCCOK;
    } catch (...) {
        return kCCFailure;
    }
}

int32_t ExplodedXKSContainer::getFile(const char* path, ICustomContainerEntry*& entry, bool mustExist)
{
    try {
        if (!path)
            return kCCFailure;
        std::string name(path);
        if (!IsSafeOnDisk(m_impl->m_id, name))
            return kCCFailure;
        // A file about to be written gets its folders; looking one up makes
        // nothing on disk.
        size_t slash = name.find_last_of('/');
        if (!mustExist && slash != std::string::npos &&
            !IsFolderOnDisk(JoinContainerPath(m_impl->m_id, name.substr(0, slash)))) {
            ICustomContainerEntry* folder = nullptr;
            // For "a/b/c.txt" this enters "a/b" in the map, where the walk can see it, and
            // create() makes "a" on disk as well without entering it. The result of create() is
            // not checked; a folder still missing shows when the output stream fails to open.
            if (getDirectory(name.substr(0, slash).c_str(), folder, false) == kCCOK && folder) {
                folder->create();
                delete folder;
            }
        }
        auto it = m_impl->m_entries.find(name);
        if (it != m_impl->m_entries.end() && !it->second->removed) {
            if (it->second->type != kEntryTypeFile)
                return kCCWrongType;
            entry = new ExplodedXKSContainerEntry(it->second);
            return kCCOK;
        }
        std::string full = JoinContainerPath(m_impl->m_id, name);
        if (mustExist && !IsFileOnDisk(full))
            return kCCNotFound;
        std::shared_ptr<ExplodedXKSContainerEntryImpl> impl;
        // As with folders, a removed entry's state is revived rather than replaced, and every
        // field set below overwrites what the removal left.
        if (it != m_impl->m_entries.end()) {
            impl = it->second;
        } else {
            impl = std::make_shared<ExplodedXKSContainerEntryImpl>();
            m_impl->m_entries.emplace(name, impl);
        }
        impl->name = name;
        impl->type = kEntryTypeFile;
        impl->saveAs = true;
        impl->removed = false;
        impl->stamp = 0;
        impl->fullPath = full;
        impl->containerPath = m_impl->m_id;
        entry = new ExplodedXKSContainerEntry(impl);
        return kCCOK;
    } catch (...) {
        return kCCFailure;
    }
}

// The handle is new but the state is shared; the caller deletes the handle.
ICustomContainerEntry* ExplodedXKSContainer::entryHandle(const std::shared_ptr<ExplodedXKSContainerEntryImpl>& slot)
{
    return new ExplodedXKSContainerEntry(slot);
}

int32_t ExplodedXKSContainer::saveFileBytes(const ExplodedXKSContainerEntryImpl& entry, ICustomContainerEntry&,
                                            const std::string& target, const std::string& name)
{
    // A file entry that was looked up but never written has nothing on disk, which is no reason to
    // fail the save.
    if (!IsFileOnDisk(entry.fullPath))
        return kCCOK;
    // A copy that fails is a failed save, not a silent gap.
    std::string destination = JoinContainerPath(target, name);
    // The folders of the destination were made when saveAs called getFile on the copy, so the
    // temporary file has a place to go. The rename then puts a complete file in place.
    std::string temp = TempSibling(destination);
    std::error_code ec;
    stdfs::copy_file(entry.fullPath, temp, stdfs::copy_options::overwrite_existing, ec);
    if (!ec)
        stdfs::rename(temp, destination, ec);
    if (ec) {
        stdfs::remove(temp, ec);
        return kCCFailure;
    }
    return kCCOK;
}

// --- factory ------------------------------------------------------------------

ExplodedXKSContainerFactory::~ExplodedXKSContainerFactory() = default;

// Reading and updating need a folder that exists. If the list holds this container as open
// already, openFresh puts a new state in its place, and the older handles go on with the old one.
int32_t ExplodedXKSContainerFactory::openUnheld(const std::string& key, CWadrel_Container_OpenMode mode,
                                                ICustomContainer*& container)
{
    if (!IsFolderOnDisk(key))
        return kCCFailure;
    return openFresh(key, mode, container);
}

long long ExplodedXKSContainerFactory::dumpedSize(const ExplodedXKSContainerEntryImpl& entry) const
{
    std::error_code ec;
    uintmax_t size = stdfs::file_size(entry.fullPath, ec);
    // A file that cannot be measured, such as one not written yet, is listed with size 0.
    return ec ? 0LL : static_cast<long long>(size);
}

void ExplodedXKSContainerFactory::dumpFileDetails(FILE* out, const ExplodedXKSContainerEntryImpl& entry) const
{
    int year, month, day, hour, minute, second;
    // Months count from 1 and the table from 0. A stamp for 5 March 2024, 9:07 prints as "
    // ModDate: March 5, 2024  09:07:00".
    if (entry.stamp && CXKSFile::DecodeModDateTime(entry.stamp, year, month, day, hour, minute, second) == 0)
        std::fprintf(out, "  ModDate: %s %d, %d  %.2d:%.2d:%.2d", kMonths[month - 1], day, year, hour, minute, second);
}

ICustomContainerFactory* getExplodedXKSContainerFactory()
{
    // The factory is made on the first call and lives until the program ends, so all callers share
    // one container list and must not delete the pointer.
    static ExplodedXKSContainerFactory sFactory;
    return &sFactory;
}

}  // namespace wadr
