// Compound files on disk: reading every stream of a file, and writing a
// complete new file beside the old one that is then renamed over it. The
// file format itself is read and written by libgsf.
#include "corvanequib/Corvanequib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace corvanequib {

namespace {

// The eight bytes every compound file starts with. LoadStreams checks them before libgsf is
// involved, and StgIsStorageFile checks nothing else.
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Shared by the whole process and consulted by WriteFileAtomically through Fault. It stays set
// until SetCommitFaultHook replaces it; null means that no step is made to fail.
CommitFaultHook g_faultHook = nullptr;

bool Fault(const char* step)
{
    return g_faultHook && g_faultHook(step);
}

// LoadStreams and Serialize both call this first, so no caller has to set libgsf up. call_once
// lets several threads arrive together: one runs the body and the others wait until it is done.
void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Damaged files are reported through the results; the library's own
        // complaints about them are not shown.
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                                  G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                              [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

// The access kind sits in the low two bits; the other bits do not matter here. 0x11012 & 0x3 is 2,
// which may write, while 0x10000 & 0x3 is 0, which may only read.
bool FileModeWritable(uint32_t mode)
{
    return (mode & 0x3) == kModeWrite || (mode & 0x3) == kModeReadWrite;
}

int32_t ReadErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kErrPathNotFound;
    case EACCES:
    case EPERM:
        return kErrAccessDenied;
    default:
        return kErrReadFault;
    }
}

// Differs from the reading table in ENOENT: a file to be written need not exist yet, so a missing
// name means the folder is missing and becomes kErrPathNotFound.
int32_t WriteErrorFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return kErrMediumFull;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrAccessDenied;
    default:
        return kErrWriteFault;
    }
}

// The folder in which the temporary file is made and which is synced after the rename. "doc.ksa"
// gives ".", "/doc.ksa" gives "/" and not an empty string, and "/a/doc.ksa" gives "/a".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Looks at the mode bits alone, whoever the user is: 0444 gives false even for root, for whom
// access() with W_OK would succeed. 0640 gives true through the owner's bit.
bool HasWriteBits(const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Reads one stream; false when the file's structure does not hold it.
bool ReadStream(GsfInput* input, gsf_off_t limit, std::vector<uint8_t>& out)
{
    const gsf_off_t size = gsf_input_size(input);
    // The size comes from the file's own directory and may be any number in a damaged file. It is
    // checked before reserve(), so that a false length cannot ask for more memory than the
    // caller's limit.
    if (size < 0 || size > limit)
        return false;
    out.clear();
    out.reserve(static_cast<size_t>(size));
    gsf_off_t left = size;
    while (left > 0) {
        // The last piece is cut to what is left, because gsf_input_read gives either the whole
        // amount asked for or null. 150000 bytes are read as 65536, 65536 and 18928.
        const size_t chunk = static_cast<size_t>(left < 65536 ? left : 65536);
        const guint8* data = gsf_input_read(input, chunk, nullptr);
        if (!data)
            return false;
        out.insert(out.end(), data, data + chunk);
        left -= static_cast<gsf_off_t>(chunk);
    }
    return true;
}

// Fills `working` from the bytes of a compound file; sets `nested` when the
// file holds storages inside its root storage (not read).
int32_t LoadStreams(const uint8_t* bytes, size_t size, std::map<std::string, std::shared_ptr<std::vector<uint8_t>>>& working,
                    bool& nested)
{
    nested = false;
    if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
        return kErrInvalidHeader;
    // The root entry of a well-formed file has no siblings. A damaged file's
    // siblings of the root lie outside the tree (no storage holds them), and
    // libgsf reads them and never frees them: they are dropped from a copy
    // before the file is read.
    std::vector<uint8_t> withoutRootSiblings;
    // 0x34 bytes are just enough for the header fields read here, the last of which ends at 0x33.
    // A shorter input goes to libgsf unchanged.
    if (size >= 0x34) {
        // Header fields are little-endian and put together byte by byte, so neither the alignment
        // of the input nor the byte order of the machine matters. The shift gives the sector size:
        // 9 means 512 bytes.
        const unsigned shift = bytes[0x1E] | unsigned{bytes[0x1F]} << 8;
        const uint64_t directory = uint64_t{bytes[0x30]} | uint64_t{bytes[0x31]} << 8 | uint64_t{bytes[0x32]} << 16 |
                                   uint64_t{bytes[0x33]} << 24;
        // The header takes the place of one sector, so sector n starts at (n + 1) << shift: with
        // directory 1 and shift 9 the root entry is at 1024. An odd shift gives `size`, which
        // makes the range check below fail and skips the step. In 64 bits the largest case, 2^32
        // << 16, does not overflow.
        const uint64_t root = shift >= 7 && shift <= 16 ? (directory + 1) << shift : size;
        constexpr uint8_t kNoStream[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        // The root entry's two sibling links are at 0x44 and 0x48, four bytes each, and 0xFFFFFFFF
        // means no sibling. The range check comes first, as the comparisons read up to root +
        // 0x4B.
        if (root + 0x4C <= size &&
            (std::memcmp(bytes + root + 0x44, kNoStream, 4) != 0 || std::memcmp(bytes + root + 0x48, kNoStream, 4) != 0)) {
            withoutRootSiblings.assign(bytes, bytes + size);
            // One call covers both links. The caller's bytes are const and stay as they are; only
            // the copy is changed, and `bytes` then points to it for the rest of the function.
            std::memset(withoutRootSiblings.data() + root + 0x44, 0xFF, 8);
            bytes = withoutRootSiblings.data();
        }
    }
    InitGsf();
    // FALSE leaves the memory with us: libgsf reads straight from `bytes`, so the buffer, and the
    // copy above if there is one, must live until `infile` is released.
    GsfInput* input = gsf_input_memory_new(bytes, static_cast<gsf_off_t>(size), FALSE);
    if (!input)
        return kErrReadFault;
    GError* error = nullptr;
    GsfInfile* infile = gsf_infile_msole_new(input, &error);
    // The infile keeps what it needs of the input, so our reference is dropped here whether or not
    // it could be made.
    g_object_unref(input);
    if (error)
        g_error_free(error);
    if (!infile)
        return kErrDocfileCorrupt;

    int32_t result = kOK;
    const int count = gsf_infile_num_children(infile);
    for (int i = 0; i < count && result == kOK; ++i) {
        const char* name = gsf_infile_name_by_index(infile, i);
        GsfInput* child = gsf_infile_child_by_index(infile, i);
        if (!name || !child) {
            // A child that is listed but has no name or cannot be opened makes the whole file
            // count as corrupt; no partial list of streams is returned.
            result = kErrDocfileCorrupt;
        } else if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            // libgsf hands out streams as infile objects too, but reports -1 children for them.
            // Zero or more therefore means a storage, also an empty one.
            nested = true;
        } else if (!working.count(name)) {
            // When a name occurs twice, the first stream is kept and later ones are passed over.
            // The vector enters the map only after it was read completely.
            auto data = std::make_shared<std::vector<uint8_t>>();
            // No stream of a well-formed file is longer than the file.
            if (!ReadStream(child, static_cast<gsf_off_t>(size), *data))
                result = kErrDocfileCorrupt;
            else
                working[name] = std::move(data);
        }
        if (child)
            g_object_unref(child);
    }
    g_object_unref(infile);
    if (result != kOK)
        working.clear();
    return result;
}

// Returns true only with the complete file in `out`. On false, `result` holds the storage error
// and the contents of `out` mean nothing. An empty file is read successfully and is refused later
// by LoadStreams for its missing signature.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, int32_t& result)
{
    result = kOK;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result = ReadErrorFromErrno(errno);
        return false;
    }
    struct stat st {};
    // Folders, pipes and devices are turned away here, since the read below relies on st_size
    // being the length of the contents.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result = kErrAccessDenied;
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero bytes before the expected end means the file became shorter after fstat; that
            // is a read fault and not a shorter result. errno is translated before close() can
            // change it.
            result = n < 0 ? ReadErrorFromErrno(errno) : kErrReadFault;
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

}  // namespace

void SetCommitFaultHook(CommitFaultHook hook)
{
    g_faultHook = hook;
}

// Builds the complete file in memory from the working streams, committed or not. `out` is cleared
// first and filled only after every step succeeded, so it is empty on failure.
int32_t Storage::Serialize(std::vector<uint8_t>& out) const
{
    InitGsf();
    out.clear();
    GsfOutput* memory = gsf_output_memory_new();
    if (!memory)
        return kErrWriteFault;
    GsfOutfile* outfile = gsf_outfile_msole_new(memory);
    if (!outfile) {
        g_object_unref(memory);
        return kErrWriteFault;
    }
    bool ok = true;
    for (const auto& [name, data] : m_working) {
        GsfOutput* child = gsf_outfile_new_child(outfile, name.c_str(), FALSE);
        if (!child) {
            ok = false;
            break;
        }
        // An empty stream skips the write but is still created and closed, so it appears in the
        // file with length 0.
        if (!data->empty() && !gsf_output_write(child, data->size(), data->data()))
            ok = false;
        if (!gsf_output_close(child))
            ok = false;
        g_object_unref(child);
        if (!ok)
            break;
    }
    // Closing the root writes the directory and the allocation tables, so the children must be
    // closed before it and the bytes are complete only after it.
    if (!gsf_output_close(GSF_OUTPUT(outfile)))
        ok = false;
    g_object_unref(outfile);
    if (ok) {
        // The bytes belong to `memory`, which is why our own reference to it is held past the
        // release of the outfile and given up only after the copy.
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
        const gsf_off_t size = gsf_output_size(memory);
        if (bytes && size > 0)
            out.assign(bytes, bytes + size);
        else
            ok = false;
    }
    g_object_unref(memory);
    return ok ? kOK : kErrWriteFault;
}

// Runs in a fixed order: serialize, write a temporary file, set permissions, sync, close, rename.
// Until the rename the old file is not touched, so a failure at an earlier step leaves it as it
// was, and the temporary file is unlinked.
int32_t WriteFileAtomically(const Storage& storage)
{
    const std::string& path = storage.GetPath();
    std::vector<uint8_t> bytes;
    if (Fault("build"))
        return kErrWriteFault;
    int32_t result = storage.Serialize(bytes);
    if (result != kOK)
        return result;

    // The new file keeps the permissions of the file it replaces; a new one
    // gets those the user's mask allows.
    struct stat existing {};
    mode_t permissions = 0;
    if (::stat(path.c_str(), &existing) == 0) {
        permissions = existing.st_mode & 07777;
    } else {
        // umask() can only be read by setting it, so the old mask is put back at once. A mask of
        // 022 gives a new file 0666 & ~022 = 0644.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        permissions = 0666 & ~mask;
    }

    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file is made in the target's own folder because rename() replaces a file in
    // one step only within a file system. mkstemp overwrites the six X in place, so `temporary`
    // then holds the real name for unlink and rename.
    std::string temporary = folder + "/." + base + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return WriteErrorFromErrno(errno);
    // For failures while `fd` is open. The error code is worked out as the argument, before
    // close() and unlink() can change errno.
    auto fail = [&](int32_t code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return code;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? WriteErrorFromErrno(errno) : kErrWriteFault);
        done += static_cast<size_t>(n);
    }
    if (Fault("write"))
        return fail(kErrWriteFault);
    // mkstemp creates the file readable and writable for its owner alone, so the permissions have
    // to be set explicitly; fchmod is not subject to the mask.
    if (::fchmod(fd, permissions) != 0)
        return fail(WriteErrorFromErrno(errno));
    // The data must be on disk before the rename, or a power loss could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0 || Fault("sync"))
        return fail(kErrWriteFault);
    // From here `fail` must not be used: the descriptor is given up even when close() reports an
    // error, and `fail` would close it a second time.
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        return kErrWriteFault;
    }
    if (Fault("rename")) {
        ::unlink(temporary.c_str());
        return kErrWriteFault;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return WriteErrorFromErrno(error);
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place under its name, so trouble with syncing the folder does not
    // change the result.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return kOK;
}

// Creates nothing on disk. It checks beforehand what would stop a later write and remembers the
// path for WriteFileAtomically. `*out` is null on every failure after the first check.
int32_t StgCreateDocfile(const char* path, uint32_t mode, uint32_t, Storage** out)
{
    if (!out)
        return kErrInvalidFunction;
    *out = nullptr;
    if (!path || !*path || !FileModeWritable(mode))
        return kErrInvalidFunction;
    struct stat st {};
    if (::stat(path, &st) == 0) {
        if (!(mode & kModeCreate))
            return kErrFileExists;
        if (!S_ISREG(st.st_mode) || !HasWriteBits(st))
            return kErrAccessDenied;
    }
    const std::string folder = FolderOf(path);
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return kErrPathNotFound;
    // Writing needs the right to make and rename files in the folder, so the folder is checked
    // even when the file exists.
    if (::access(folder.c_str(), W_OK) != 0)
        return kErrAccessDenied;
    auto* storage = new Storage(mode);
    storage->m_path = path;
    *out = storage;
    return kOK;
}

int32_t StgOpenStorageOnMemory(const uint8_t* bytes, size_t size, uint32_t mode, Storage** out)
{
    if (!out)
        return kErrInvalidFunction;
    *out = nullptr;
    // Null with size 0 passes this check and then fails in LoadStreams with kErrInvalidHeader.
    if (!bytes && size)
        return kErrInvalidFunction;
    // There is no path to write back to, so modes that may write are refused.
    if (FileModeWritable(mode))
        return kErrAccessDenied;
    auto* storage = new Storage(mode);
    bool nested = false;
    const int32_t result = LoadStreams(bytes, size, storage->m_working, nested);
    if (result != kOK) {
        storage->Release();
        return result;
    }
    // Copies the map but not the streams: both maps point to the same vectors. That works because
    // the mode is read-only here; StgOpenStorage makes real copies.
    storage->m_committed = storage->m_working;
    *out = storage;
    return kOK;
}

int32_t StgOpenStorage(const char* path, uint32_t mode, Storage** out)
{
    if (!out)
        return kErrInvalidFunction;
    *out = nullptr;
    if (!path || !*path)
        return kErrInvalidFunction;
    if (FileModeWritable(mode)) {
        // A read-only file (also for a user whom the system lets write it)
        // is not opened for writing.
        struct stat st {};
        // When stat fails, the error is left to ReadWholeFile, which tells a missing file from a
        // missing path.
        if (::stat(path, &st) == 0 && (!HasWriteBits(st) || ::access(path, W_OK) != 0))
            return kErrAccessDenied;
    }
    std::vector<uint8_t> bytes;
    int32_t result = kOK;
    if (!ReadWholeFile(path, bytes, result))
        return result;
    auto* storage = new Storage(mode);
    bool nested = false;
    result = LoadStreams(bytes.data(), bytes.size(), storage->m_working, nested);
    // LoadStreams does not read nested storages and Serialize writes only the loaded streams, so
    // saving such a file would drop them. Reading it is still allowed.
    if (result == kOK && nested && FileModeWritable(mode))
        result = kErrAccessDenied;
    if (result != kOK) {
        storage->Release();
        return result;
    }
    // The committed state is a copy: working streams are changed in place.
    for (const auto& [name, data] : storage->m_working)
        storage->m_committed[name] = std::make_shared<std::vector<uint8_t>>(*data);
    storage->m_path = path;
    *out = storage;
    return kOK;
}

// Answers from the first eight bytes only: kOK does not promise that StgOpenStorage accepts the
// file. A file shorter than eight bytes gives kFalse, and one that cannot be opened for whatever
// reason gives kErrFileNotFound.
int32_t StgIsStorageFile(const char* path)
{
    if (!path)
        return kErrInvalidFunction;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return kErrFileNotFound;
    uint8_t head[sizeof kSignature] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && std::memcmp(head, kSignature, sizeof head) == 0 ? kOK : kFalse;
}

}  // namespace corvanequib
