// The sample importer plug-in "Box-Importer.so": ".kbx" text files (see
// BoxReader.h), read through the importer modules it acquires when it is
// initialised. It links nothing of the application.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "BoxReader.h"
#include "ExternalImporterInterface.h"

namespace {

// The import size limit, 1048576 bytes; a file of exactly that size is already refused.
constexpr long kMostBytes = 1 << 20;

bool EndsWithKbx(const char* path)
{
    const size_t length = path ? std::strlen(path) : 0;
    if (length < 4)
        return false;
    const char* tail = path + length - 4;
    // Setting bit 0x20 folds upper case to lower, as 'K' (0x4B) becomes 'k' (0x6B), so ".KBX"
    // matches too.
    return tail[0] == '.' && (tail[1] | 0x20) == 'k' && (tail[2] | 0x20) == 'b' && (tail[3] | 0x20) == 'x';
}

class BoxImporter final : public ZNXImporterInterface {
public:
    char Initialize(ZNXMAC* access, ZNXPlugInInterfaceCallback* callback) override
    {
        if (callback)
            callback->InitializationComplete(ZNXPlugInInterfaceCallback::kInterfaceType2);
        // The modules outlive every access object; the access object does not.
        m_ready = AcquireBoxModules(access, m_modules);
        // Import tests m_ready, since a failed acquisition may leave some of the module pointers
        // null.
        return m_ready ? 1 : 0;
    }
    bool CanImport(const char* path) override { return EndsWithKbx(path); }
    std::int32_t Import(const char* path, std::int32_t) override
    {
        if (!m_ready || !path)
            return kZNXImportFailed;
        std::FILE* in = std::fopen(path, "rb");
        if (!in)
            return kZNXImportFailed;
        std::string text;
        char buffer[4096];
        size_t read = 0;
        // Reading stops at the limit, so a huge file is never loaded whole.
        while ((read = std::fread(buffer, 1, sizeof buffer, in)) > 0 && text.size() < kMostBytes)
            text.append(buffer, read);
        // Closed before the size test, so that no later return leaves the file open.
        std::fclose(in);
        if (text.size() >= kMostBytes)
            return kZNXImportFailed;
        const std::string file(path);
        const size_t slash = file.rfind('/');
        // The slash is kept because the reader simply joins folder and file name: "/art/a.kbx"
        // gives "/art/", and a bare "a.kbx" gives "./".
        const std::string folder = slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
        return ImportBoxText(m_modules, text.data(), text.size(), folder.c_str()) == 0 ? kZNXImportDone
                                                                                         : kZNXImportFailed;
    }

private:
    BoxModules m_modules;
    bool m_ready = false;
};

// Handed out by address in ZNXv6GetImporterInterface, so the host must not delete it.
BoxImporter g_importer;

} // namespace

extern "C" __attribute__((visibility("default"))) bool ZNXGetFileTypeSupported(std::int32_t index, char* typeText,
                                                                              char* pattern, char* description,
                                                                              std::int32_t* codes,
                                                                              std::int32_t* count)
{
    // Index 0 is the only file type; false for any other index ends a host's enumeration.
    if (index != 0 || !typeText || !pattern || !description || !count)
        return false;
    std::strcpy(typeText, "*.kbx");
    std::strcpy(pattern, "*.kbx");
    std::strcpy(description, "Box Drawing");
    // `count` goes in as the room in `codes` and comes out as the number written. With null codes
    // or no room it becomes 0, and the call still succeeds.
    if (codes && *count > 0) {
        codes[0] = 0x4B425820; // "KBX "
        *count = 1;
    } else {
        *count = 0;
    }
    return true;
}

extern "C" __attribute__((visibility("default"))) void ZNXv6GetImporterInterface(ZNXImporterInterface** importer)
{
    if (importer)
        *importer = &g_importer;
}

// Nothing to release: the importer is a static object and its module pointers are not owned.
extern "C" __attribute__((visibility("default"))) void ZNXShutdownLibrary() {}
