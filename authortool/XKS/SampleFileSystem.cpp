/*
 * Implements the file system interface over C stdio streams, handing out file objects that each
 * own one FILE and point back to the system that made them. Failures are reported as false or
 * null. Temporary names combine the process id with a counter scrambled by a key; createTempFile
 * takes names from nextTempPath until it creates a file that did not exist. Closing a file does
 * not delete it, so temporary files need deleteTempFileByName as well.
 */
#include "XKS/SampleFileSystem.h"

#include "XmlCodeView/UCFPkgFileSystem.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

void SeedTempFileNames(int32_t& processId, uint16_t& counter, uint16_t& key)
{
    processId = static_cast<int32_t>(getpid());
    counter = static_cast<uint16_t>(-processId);
    key = counter;
    uint16_t clockBits = static_cast<uint16_t>(std::clock());
    // Swapping the bytes puts the fast-changing low byte of the clock on top: 0x1234 becomes
    // 0x3412.
    uint16_t swapped = static_cast<uint16_t>((clockBits << 8) | (clockBits >> 8));
    key = static_cast<uint16_t>(key ^ swapped);
    // A zero key would leave the rotated counter unchanged in the name.
    if (key == 0)
        key = 65535;
}

std::string MakeTempFileName(int32_t processId, uint16_t& counter, uint16_t key)
{
    // Rotating by four bits moves the digit that changes on each call to the front. Counter 0x1234
    // becomes 0x4123, and key 0x00FF makes it 0x41DC; with process id 1000 the name is
    // "ucf003E841DC". Both steps are reversible, so 65536 calls in a row give different names.
    uint16_t rotated = static_cast<uint16_t>((counter >> 4) | (counter << 12));
    char name[32];
    std::snprintf(name, sizeof name, "ucf%05X%04X", static_cast<unsigned>(processId),
                  static_cast<unsigned>(static_cast<uint16_t>(rotated ^ key)));
    ++counter;
    return name;
}

// --- files ------------------------------------------------------------------

Sample_QELTFile::Sample_QELTFile(const Sample_QELTFileSystem* owner, std::string name, xqelt::QELT_OpenMode mode,
                                 FILE* file)
    : m_owner(owner), m_name(std::move(name)), m_mode(mode), m_file(file), m_open(file != nullptr)
{
}

Sample_QELTFile::~Sample_QELTFile()
{
    close();
}

bool Sample_QELTFile::close() const
{
    if (!m_open)
        return true;
    // Cleared before fclose, since the stream is gone even when that call fails and must not be
    // closed twice.
    m_open = false;
    FILE* file = m_file;
    m_file = nullptr;
    return std::fclose(file) == 0;
}

bool Sample_QELTFile::read(void* buffer, int length, int& count) const
{
    if (!m_open || length < 0)
        return false;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), m_file);
    // End of file is success with a count of 0; a short read is success with the bytes it got.
    if (got == 0 && std::ferror(m_file))
        return false;
    count = static_cast<int>(got);
    return true;
}

bool Sample_QELTFile::write(const void* buffer, int length) const
{
    if (!m_open || length < 0)
        return false;
    return std::fwrite(buffer, 1, static_cast<size_t>(length), m_file) == static_cast<size_t>(length) &&
           !std::ferror(m_file);
}

bool Sample_QELTFile::seek(int64_t offset, xqelt::QELT_SeekOrigin origin) const
{
    if (!m_open || origin < 0 || origin > 2)
        return false;
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return fseeko(m_file, static_cast<off_t>(offset), kWhence[origin]) == 0;
}

bool Sample_QELTFile::tell(int64_t& position) const
{
    if (!m_open)
        return false;
    off_t value = ftello(m_file);
    if (value < 0)
        return false;
    position = value;
    return true;
}

bool Sample_QELTFile::flush() const
{
    return m_open && std::fflush(m_file) == 0;
}

bool Sample_QELTFile::truncate(int64_t length) const
{
    if (!m_open || length < 0)
        return false;
    // Bytes still in the stdio buffer would otherwise reach the file after the cut and could
    // lengthen it again.
    std::fflush(m_file);
    return ftruncate(fileno(m_file), static_cast<off_t>(length)) == 0;
}

xqelt::IQELTFileSystem* Sample_QELTFile::getFileSystem() const
{
    return const_cast<Sample_QELTFileSystem*>(m_owner);
}

// --- the file system ------------------------------------------------------------

namespace {

const char* StdioMode(xqelt::QELT_OpenMode mode)
{
    switch (mode) {
    case xqelt::kQELTOpenRead:
        return "rb";
    case xqelt::kQELTOpenWrite:
        return "wb";
    case xqelt::kQELTOpenReadWrite:
    case xqelt::kQELTOpenUpdate:
        return "r+b";
    default:
        return nullptr;
    }
}

}  // namespace

xqelt::IQELTFileSystem* Sample_QELTFileSystem::getInstance()
{
    static Sample_QELTFileSystem* sInstance = [] {
        std::string folder;
        pkg::getTemporaryItemsDir(folder);
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return new Sample_QELTFileSystem(folder);
    }();
    return sInstance;
}

Sample_QELTFileSystem::Sample_QELTFileSystem(std::string tempFolder) : m_tempFolder(std::move(tempFolder))
{
    // An empty folder stays empty and means no temporary files; a slash added to it would name the
    // root.
    if (!m_tempFolder.empty() && m_tempFolder.back() != '/')
        m_tempFolder += '/';
    SeedTempFileNames(m_processId, m_nameCounter, m_nameKey);
}

std::string Sample_QELTFileSystem::nextTempPath() const
{
    if (m_tempFolder.empty())
        return std::string();
    return m_tempFolder + MakeTempFileName(m_processId, m_nameCounter, m_nameKey);
}

xqelt::IQELTFile* Sample_QELTFileSystem::openFile(const char* name, xqelt::QELT_OpenMode mode) const
{
    const char* stdioMode = StdioMode(mode);
    if (!name || !stdioMode)
        return nullptr;
    FILE* file = std::fopen(name, stdioMode);
    if (!file)
        return nullptr;
    return new Sample_QELTFile(this, name, mode, file);
}

xqelt::IQELTFile* Sample_QELTFileSystem::createTempFile() const
{
    // One full round of the 16-bit counter; after that the names repeat.
    for (int attempt = 0; attempt < 65536; ++attempt) {
        std::string path = nextTempPath();
        if (path.empty())
            return nullptr;
        // O_EXCL makes the test for an existing name and the creation one step; a name already
        // taken gives EEXIST and the loop moves on.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        FILE* file = fdopen(fd, "w+b");
        if (!file) {
            ::close(fd);
            ::unlink(path.c_str());
            // A null FILE makes an object that is closed from the start, so a non-null answer does
            // not by itself mean an open file.
            return new Sample_QELTFile(this, path, xqelt::kQELTOpenReadWrite, nullptr);
        }
        return new Sample_QELTFile(this, path, xqelt::kQELTOpenReadWrite, file);
    }
    return nullptr;
}

xqelt::IQELTFile* Sample_QELTFileSystem::reopenTempFileByName(const char* name, xqelt::QELT_OpenMode mode) const
{
    // Write mode would empty the temporary file on opening.
    if (mode == xqelt::kQELTOpenWrite)
        return nullptr;
    return openFile(name, mode);
}

bool Sample_QELTFileSystem::deleteTempFileByName(const char* name) const
{
    return name && std::remove(name) == 0;
}
