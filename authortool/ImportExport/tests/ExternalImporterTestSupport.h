// Importer plug-ins whose code lives in the test program: the real manager
// and importer around an importer interface of the test's own, with one
// file type entry, counting what the manager asks of it.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ImportExport/ExternalImportManager.h"

namespace importtest {

class InProcessPlugIn : public ZNXImporterInterface {
public:
    // The entry: type text (what the import dialog shows beside the
    // description), extension pattern, description, format code.
    std::string typeText = "*.abc";
    std::string pattern = "*.abc";
    std::string description = "Some Format";
    std::int32_t formatCode = 0x10000001;
    char initResult = 1;
    // What CanImport and Import answer (and do).
    std::function<bool(const std::string& path)> canImport = [](const std::string&) { return true; };
    std::function<std::int32_t(const std::string& path, std::int32_t mode)> import =
        [](const std::string&, std::int32_t) { return std::int32_t{kZNXImportDone}; };
    int canImportCalls = 0;
    int importCalls = 0;
    int lastMode = -1;

    char Initialize(ZNXMAC*, ZNXPlugInInterfaceCallback*) override { return initResult; }
    bool CanImport(const char* path) override
    {
        ++canImportCalls;
        return canImport(path);
    }
    std::int32_t Import(const char* path, std::int32_t mode) override
    {
        ++importCalls;
        lastMode = mode;
        return import(path, mode);
    }
    virtual ~InProcessPlugIn() = default;
};

// A fresh manager, initialised (the test configuration has no Importers
// folder), holding the given plug-ins in order while it lives; the manager
// is deleted again at the end.
class ScopedPlugIns {
public:
    ScopedPlugIns()
    {
        CExternalImportManager::DeleteInstance();
        CExternalImportManager::GetInstance()->Init();
    }
    ~ScopedPlugIns() { CExternalImportManager::DeleteInstance(); }
    ScopedPlugIns(const ScopedPlugIns&) = delete;
    ScopedPlugIns& operator=(const ScopedPlugIns&) = delete;

    // At most four plug-ins at once.
    bool Add(InProcessPlugIn& plugIn)
    {
        if (m_count >= 4)
            return false;
        Slots()[m_count] = &plugIn;
        auto importer = std::make_unique<CExternalImporter>();
        importer->AttachInProcess(&plugIn, kEntries[m_count], CString::FromUtf8("in-process " + std::to_string(m_count)));
        ++m_count;
        return CExternalImportManager::GetInstance()->AddInProcessImporter(std::move(importer));
    }

private:
    static InProcessPlugIn** Slots()
    {
        static InProcessPlugIn* slots[4] = {};
        return slots;
    }
    template <int Slot>
    static bool Entry(std::int32_t index, char* type, char* pattern, char* description, std::int32_t* codes,
                      std::int32_t* count)
    {
        const InProcessPlugIn* plugIn = Slots()[Slot];
        if (!plugIn || index != 0)
            return false;
        std::strncpy(type, plugIn->typeText.c_str(), kZNXTypeTextSize - 1);
        std::strncpy(pattern, plugIn->pattern.c_str(), kZNXPatternSize - 1);
        std::strncpy(description, plugIn->description.c_str(), kZNXDescriptionSize - 1);
        if (*count > 0) {
            codes[0] = plugIn->formatCode;
            *count = 1;
        }
        return true;
    }
    static constexpr ZNXGetFileTypeSupportedProc kEntries[4] = {&Entry<0>, &Entry<1>, &Entry<2>, &Entry<3>};
    int m_count = 0;
};

} // namespace importtest
