// The document attributes that identify the writer of a document. The
// document record of the writer and reader derives from it; the version
// pre-parse fills it alone.
#pragma once

#include <cstdint>

namespace wadr {

class CXKCoreDocAttributes {
public:
    virtual ~CXKCoreDocAttributes() = default;

    const char* m_xksVersion = "0.0";       // 1 format version, such as "2.3"
    const char* m_applicationName = nullptr;  // 2 application that wrote the document
    const char* m_platform = nullptr;         // 3 platform the writer ran on
    const char* m_creatorInfo = nullptr;      // 4 one-line creator description
    int32_t m_majorVersion = 0;               // 5
    int32_t m_minorVersion = 0;               // 6
    int32_t m_buildNumber = 0;                // 7
};

}  // namespace wadr
