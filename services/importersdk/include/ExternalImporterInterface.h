// What importer plug-ins and the application share: the entries a plug-in
// (a shared object in an "Importers" configuration folder) exports by
// name, the importer interface it hands out and the callback it receives.
// Texts cross as UTF-8; a plug-in and the application are built with the
// same compiler, which fixes the layout of the two interfaces.
#pragma once

#include <cstdint>

class ZNXMAC;

// What the application offers a plug-in while it starts.
class ZNXPlugInInterfaceCallback {
public:
    // Tells the application which interface form the plug-in speaks; it
    // decides the order in which plug-ins are shut down.
    enum ExternalInterfaceType : std::int32_t { kInterfaceType1 = 1, kInterfaceType2 = 2 };
    virtual void InitializationComplete(ExternalInterfaceType type) = 0;
    virtual ~ZNXPlugInInterfaceCallback() = default;
};

// The importer a plug-in hands out; the plug-in owns it.
class ZNXImporterInterface {
public:
    // 1 when the plug-in is ready to import.
    virtual char Initialize(ZNXMAC* moduleAccess, ZNXPlugInInterfaceCallback* callback) = 0;
    virtual bool CanImport(const char* utf8Path) = 0;
    // `mode`: 0 the first file of a batch, 1 a later one, 2 pasted data.
    // Answers one of the ZNXImportResult values (anything else: failed).
    virtual std::int32_t Import(const char* utf8Path, std::int32_t mode) = 0;

protected:
    ~ZNXImporterInterface() = default;
};

enum ZNXImportResult : std::int32_t {
    kZNXImportDone = 0,
    kZNXImportCancelled = 1,
    kZNXImportFailed = 2,
    kZNXImportOutOfMemory = 3,
};

// The sizes of the three texts of a file type entry, terminator included.
constexpr int kZNXTypeTextSize = 256;
constexpr int kZNXPatternSize = 256;
constexpr int kZNXDescriptionSize = 128;

extern "C" {
// Entry `index` of the file types the plug-in reads: its type text, its
// extension pattern ("*.xyz") and its description, and up to `*count`
// format codes, `*count` then set to how many it wrote. False past the
// last entry.
using ZNXGetFileTypeSupportedProc = bool (*)(std::int32_t index, char* typeText, char* extensionPattern,
                                             char* description, std::int32_t* formatCodes, std::int32_t* count);
// Stores the plug-in's importer interface (null: none) in `*importer`.
using ZNXv6GetImporterInterfaceProc = void (*)(ZNXImporterInterface** importer);
// Called once before the plug-in is unloaded.
using ZNXShutdownLibraryProc = void (*)();
}

// The exported names.
constexpr const char* kZNXGetFileTypeSupported = "ZNXGetFileTypeSupported";
constexpr const char* kZNXv6GetImporterInterface = "ZNXv6GetImporterInterface";
constexpr const char* kZNXShutdownLibrary = "ZNXShutdownLibrary";
