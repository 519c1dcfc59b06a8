// A small file object for media and cache files: a plain file on disk, or a
// file inside an open document reached through the library's asset streams.
// Writing a plain file goes to a temporary sibling that replaces the file
// only when it is closed after every byte was written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace xqelt {
class IQELTInputStream;
class IQELTOutputStream;
}  // namespace xqelt

class CXksIoFile {
public:
    enum eXksIoType { kXksIoPlainFile = 0, kXksIoDocumentFile = 1 };
    enum eXksIoOpenFlags { kXksIoWrite = 0, kXksIoRead = 1 };

    explicit CXksIoFile(eXksIoType type);
    ~CXksIoFile();
    CXksIoFile(const CXksIoFile&) = delete;
    CXksIoFile& operator=(const CXksIoFile&) = delete;

    // `document` is an open wadr::CXKSFile for document files.
    bool Open(const char16_t* name, eXksIoOpenFlags flags, void* document, int rootFlag, const unsigned* modStamp);
    unsigned Read(void* buffer, unsigned count);
    bool Write(const void* buffer, unsigned count);
    bool SetPos(unsigned position);
    void Close();
    bool Delete(const char16_t* name, void* document, int rootFlag);

    bool IsOpen() const { return m_file || m_input || m_output; }
    unsigned GetSize() const { return m_size; }

private:
    eXksIoType m_type;
    eXksIoOpenFlags m_flags = kXksIoRead;
    FILE* m_file = nullptr;
    std::string m_path;      // plain file being written: its final name
    std::string m_tempPath;  // and the sibling written first
    bool m_failed = false;
    std::unique_ptr<xqelt::IQELTInputStream> m_input;
    std::unique_ptr<xqelt::IQELTOutputStream> m_output;
    unsigned m_size = 0;
};
