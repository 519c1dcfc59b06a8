#include "XKS/XKSIOFile.h"

#include "XKS/WadrelClient.h"
#include "revozodod/UTF.h"
#include "wadrel/QELTError.h"

#include <filesystem>

namespace stdfs = std::filesystem;

namespace {

// The library record check: a fatal record is printed and raised, others
// are printed and the work goes on.
void CheckRecord(xqelt::QELTError* error)
{
    if (xqelt::PrintWriterResult(error))
        throw error;
}

std::string ToUtf8(const char16_t* name)
{
    return name ? revozodod::utility::UTF16to8(std::u16string_view(name)) : std::string();
}

}  // namespace

CXksIoFile::CXksIoFile(eXksIoType type) : m_type(type) {}

CXksIoFile::~CXksIoFile()
{
    Close();
}

bool CXksIoFile::Open(const char16_t* name, eXksIoOpenFlags flags, void* document, int rootFlag,
                      const unsigned* modStamp)
{
    Close();
    m_flags = flags;
    std::string path = ToUtf8(name);
    if (path.empty())
        return false;
    if (m_type == kXksIoPlainFile) {
        if (flags == kXksIoRead) {
            m_file = std::fopen(path.c_str(), "rb");
            if (m_file && std::fseek(m_file, 0, SEEK_END) == 0) {
                long length = std::ftell(m_file);
                m_size = length > 0 ? static_cast<unsigned>(length) : 0;
                std::fseek(m_file, 0, SEEK_SET);
            }
        } else {
            std::error_code ec;
            stdfs::path parent = stdfs::path(path).parent_path();
            if (!parent.empty())
                stdfs::create_directories(parent, ec);
            m_path = path;
            m_tempPath = path + ".~xkstmp";
            m_failed = false;
            m_file = std::fopen(m_tempPath.c_str(), "w+b");
        }
        return IsOpen();
    }
    auto* file = static_cast<wadr::CXKSFile*>(document);
    if (!file)
        return false;
    auto root = rootFlag ? wadr::kRootBin : wadr::kRootLibrary;
    try {
        if (flags == kXksIoRead) {
            wadr::IKSItem* item = nullptr;
            CheckRecord(file->findFolderItem(path.c_str(), item, root));
            if (item) {
                xqelt::IQELTInputStream* stream = nullptr;
                CheckRecord(file->openReadAsset(path.c_str(), stream, root));
                m_input.reset(stream);
                if (m_input)
                    m_size = item->getSize();
            }
        } else {
            xqelt::IQELTOutputStream* stream = nullptr;
            CheckRecord(file->openWriteAsset(path.c_str(), stream, nullptr, true, wadr::kCompressionStored, root,
                                             modStamp, false));
            m_output.reset(stream);
        }
    } catch (...) {
        m_input.reset();
        m_output.reset();
        m_size = 0;
    }
    return IsOpen();
}

unsigned CXksIoFile::Read(void* buffer, unsigned count)
{
    if (m_file && m_flags == kXksIoRead)
        return static_cast<unsigned>(std::fread(buffer, 1, count, m_file));
    if (m_input)
        return static_cast<unsigned>(m_input->readBytes(static_cast<uint8_t*>(buffer), count));
    return 0;
}

bool CXksIoFile::Write(const void* buffer, unsigned count)
{
    if (m_file && m_flags == kXksIoWrite) {
        bool ok = std::fwrite(buffer, 1, count, m_file) == count;
        if (!ok)
            m_failed = true;
        return ok;
    }
    if (m_output)
        return m_output->writeBytes(static_cast<const uint8_t*>(buffer), count) == count;
    return false;
}

bool CXksIoFile::SetPos(unsigned position)
{
    if (m_file)
        return std::fseek(m_file, static_cast<long>(position), SEEK_SET) == 0;
    if (m_input) {
        try {
            m_input->setPos(position);
            return true;
        } catch (...) {
            return false;
        }
    }
    return false;
}

void CXksIoFile::Close()
{
    if (m_file) {
        bool ok = !m_failed && std::fflush(m_file) == 0;
        if (std::fclose(m_file) != 0)
            ok = false;
        m_file = nullptr;
        if (!m_tempPath.empty()) {
            std::error_code ec;
            if (ok)
                stdfs::rename(m_tempPath, m_path, ec);
            if (!ok || ec)
                stdfs::remove(m_tempPath, ec);
        }
    }
    m_path.clear();
    m_tempPath.clear();
    m_input.reset();
    m_output.reset();
    m_size = 0;
}

bool CXksIoFile::Delete(const char16_t* name, void* document, int rootFlag)
{
    std::string path = ToUtf8(name);
    if (m_type == kXksIoPlainFile) {
        std::error_code ec;
        return !path.empty() && stdfs::remove(path, ec) && !ec;
    }
    auto* file = static_cast<wadr::CXKSFile*>(document);
    if (!file || path.empty())
        return false;
    try {
        wadr::IKSItem* item = nullptr;
        CheckRecord(file->findFolderItem(path.c_str(), item, rootFlag ? wadr::kRootBin : wadr::kRootLibrary));
        if (!item)
            return false;
        item->remove();
        return true;
    } catch (...) {
        return false;
    }
}
