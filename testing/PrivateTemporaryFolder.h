// While it lives the process's temporary folder (TMPDIR) is a fresh folder
// of its own, removed with what is in it at the end: tests that look for
// what is left in the temporary folder see only their own files, never
// those of tests running beside them.
#pragma once

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace kestotest {

class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
    {
        const char* previous = ::getenv("TMPDIR");
        m_hadPrevious = previous != nullptr;
        if (previous)
            m_previous = previous;
        std::string pattern = (std::filesystem::temp_directory_path() / "kestotest-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
        ::setenv("TMPDIR", m_folder.c_str(), 1);
    }
    ~PrivateTemporaryFolder()
    {
        if (m_hadPrevious)
            ::setenv("TMPDIR", m_previous.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

private:
    std::string m_folder;
    std::string m_previous;
    bool m_hadPrevious = false;
};

} // namespace kestotest
