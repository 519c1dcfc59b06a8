// Native libraries by path, for the script host's extension loader. A
// library is a shared object, or a folder "X" holding "X/X.so", whose real
// path lies inside one of the script host's extension folders ("External
// Libraries" of the application, localised application and user
// configurations); anything else loads nothing. Scripts name these paths,
// so no other place is ever loaded from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/pluginhost/PluginHost.h"

class MSharedLibrary {
public:
    // Loads the library at the reference's path (status 0), or sets the
    // status to -50 and loads nothing.
    explicit MSharedLibrary(const BRFileReference& reference, const std::string& path);
    ~MSharedLibrary();
    MSharedLibrary(const MSharedLibrary&) = delete;
    MSharedLibrary& operator=(const MSharedLibrary&) = delete;

    const BRFileReference& Reference() const { return m_reference; }
    std::int32_t Status() const { return m_status; }
    void* Connection() const { return m_connection; }
    // The number of records alive (every failed load leaves none).
    static int LiveCount();

private:
    BRFileReference m_reference{};
    void* m_bundle = nullptr;
    std::int32_t m_status = -50;
    void* m_connection = nullptr;
};

// The folders a library may come from, real paths.
std::vector<std::string> NativeLibraryFolders();

// Converts a UTF-16 path to a reference of an existing item.
bool MakeFSRef(const char16_t* path, BRFileReference* out, std::string* utf8 = nullptr);
// The library at `path` (NUL-terminated UTF-16), or null.
MSharedLibrary* LoadLibrary(const char16_t* path);
// The function `name` exports, or null.
void* GetProcAddress(MSharedLibrary* library, const char* name);
// Forgets the library; always 1.
int FreeLibrary(MSharedLibrary* library);
