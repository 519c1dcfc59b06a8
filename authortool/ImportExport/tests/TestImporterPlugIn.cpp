// An importer plug-in for the tests ("Xyz-Importer.so"): it reads ".xyz"
// files whose first three bytes are "XYZ"; the byte after them chooses the
// import's result ('0' done, '1' cancelled, '3' out of memory, any other
// failed). A second file type entry fills its three texts to the last byte
// without a terminator and claims more format codes than it was given room
// for. Each call appends a line to the file named by KESTO_TEST_IMPORTER_LOG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ExternalImporterInterface.h"

namespace {

void Log(const std::string& line)
{
    const char* file = std::getenv("KESTO_TEST_IMPORTER_LOG");
    if (!file)
        return;
    if (std::FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
}

std::string Head(const char* path)
{
    char bytes[4] = {};
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return {};
    const size_t read = std::fread(bytes, 1, sizeof bytes, in);
    std::fclose(in);
    return std::string(bytes, read);
}

class XyzImporter : public ZNXImporterInterface {
public:
    char Initialize(ZNXMAC*, ZNXPlugInInterfaceCallback* callback) override
    {
        Log("initialize");
        if (callback)
            callback->InitializationComplete(ZNXPlugInInterfaceCallback::kInterfaceType2);
        return 1;
    }
    bool CanImport(const char* path) override { return Head(path).rfind("XYZ", 0) == 0; }
    std::int32_t Import(const char* path, std::int32_t mode) override
    {
        Log("import " + std::to_string(mode));
        const std::string head = Head(path);
        switch (head.size() == 4 ? head[3] : 0) {
        case '0': return kZNXImportDone;
        case '1': return kZNXImportCancelled;
        case '3': return kZNXImportOutOfMemory;
        default: return 7;
        }
    }
};

XyzImporter g_importer;

} // namespace

extern "C" __attribute__((visibility("default"))) bool ZNXGetFileTypeSupported(std::int32_t index, char* typeText,
                                                                              char* pattern, char* description,
                                                                              std::int32_t* codes,
                                                                              std::int32_t* count)
{
    if (index == 0) {
        std::strcpy(typeText, "*.xyz");
        std::strcpy(pattern, "*.xyz");
        std::strcpy(description, "XYZ Drawing");
        const std::int32_t mine[] = {0x10000001, 0x10000003};
        const std::int32_t room = *count < 2 ? *count : 2;
        for (std::int32_t i = 0; i < room; ++i)
            codes[i] = mine[i];
        *count = room;
        return true;
    }
    if (index == 1) {
        std::memset(typeText, 'T', kZNXTypeTextSize);
        std::memset(pattern, 'P', kZNXPatternSize);
        std::memset(description, 'D', kZNXDescriptionSize);
        for (std::int32_t i = 0; i < *count; ++i)
            codes[i] = 0x10000005;
        *count = 1000;
        return true;
    }
    return false;
}

extern "C" __attribute__((visibility("default"))) void ZNXv6GetImporterInterface(ZNXImporterInterface** importer)
{
    *importer = &g_importer;
}

extern "C" __attribute__((visibility("default"))) void ZNXShutdownLibrary()
{
    Log("shutdown");
}
